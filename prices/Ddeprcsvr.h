// The DDE price server: the prices of the products of one linked price list
// (plus products added one by one) offered to the user's other programs as
// twelve topics ("price", "last", ... "close") of one item per product, named
// "vq" + the code without its "." and "/". Values come from the price store
// and the current account's positions; a poll publishes the products whose
// prices or position changed. Serving runs only while the general setting
// "InternalDdePrice" is on or the user holds right 83 or 84. No Qt here.
#pragma once

#include "base/dde/Ddeserver.h"

#include <cstdint>
#include <string>
#include <vector>

struct TProduct;

// The linked price window, as the server reads its rows.
class TDdeRowSource {
  public:
    virtual ~TDdeRowSource() = default;
    // A positive row number when the code is listed; 0 or less otherwise.
    virtual int32_t FindProductRow(const std::string& code) = 0;
    // 0 with the row's cells joined by TAB; -1 when the row cannot be read.
    virtual int32_t DdeRowText(int32_t row, std::string& text) = 0;
};

constexpr int32_t kDdeMaxProducts = 300;
constexpr int32_t kDdeTopicCount = 12;
extern const char* const kDdeTopics[kDdeTopicCount];

// "vq" + the first two "."-separated tokens, then the first two "/"-separated
// tokens of that joined (0005.HK -> vq0005HK, HSIZ4/HSIF5 -> vqHSIZ4HSIF5).
std::string DdeItemName(const std::string& code);
// The value of topic `topic` (1..11) of a product; empty without a product.
std::string DdeTopicValue(int32_t topic, const TProduct* product);
// "<net qty>\t<net amount>" of the current account; "0\t0" without a position.
std::string DdePositionText(const std::string& code);

class TDdePrcSvr {
  public:
    // Offers the twelve topics on `server`.
    explicit TDdePrcSvr(qm::dde::Server& server);

    // The window becomes the product source and its non-empty codes join the
    // product list; no window empties the list and the item records.
    void LinkPriceList(TDdeRowSource* window, const std::vector<std::string>& codes);
    // Refused beyond 300 products; a listed code (any case) does nothing.
    void AddProduct(const std::string& code);
    // The product's items keep their last values.
    void RemoveProduct(const std::string& code);
    // Publishes the products whose prices or position changed.
    void Poll();
    void RefreshAll();
    // Every item and record goes.
    void Close();

    const std::vector<std::string>& Codes() const { return codes_; }
    int32_t ActiveItemCount() const { return static_cast<int32_t>(records_.size()); }
    TDdeRowSource* LinkedWindow() const { return window_; }

  private:
    struct TItemRecord {
        int32_t sequence;
        std::string code;
    };
    void AddItems(const std::string& code);
    void Publish(bool changedOnly);
    void PublishProduct(const std::string& code, int32_t row);
    void SetTopicItem(int32_t topic, const std::string& code, const std::string& name,
                      const std::string& value);

    qm::dde::Server& server_;
    TDdeRowSource* window_ = nullptr;
    std::vector<std::string> codes_;
    std::vector<TItemRecord> records_;
    // A running number: a removal never lets a new record take a live one's key.
    int32_t nextSequence_ = 1;
};

// --- The program's one server ------------------------------------------------------
bool DdePrcSvrEnabled();
// Offers the price topics on the program's DDE service; -1 without one.
int DdePrcSvrInit();
void DdePrcSvrClose();
void DdePrcSvrFree();
// While enabled, the changed products.
void DdePrcSvrPoll();
void DdePrcSvrRefreshAll();
void DdePrcSvrLinkPriceList(TDdeRowSource* window, const std::vector<std::string>& codes);
void DdePrcSvrAddProduct(const std::string& code);
void DdePrcSvrRemoveProduct(const std::string& code);
// Null before DdePrcSvrInit and after DdePrcSvrFree.
TDdePrcSvr* DdePriceServer();
