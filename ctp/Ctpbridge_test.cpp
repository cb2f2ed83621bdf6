/*
 * Loads bridge libraries through the session functions, from folders that the tests install in
 * place of the program's own. One test follows a complete library through load, repeated load,
 * free and reload; the other checks that an incomplete or absent one leaves nothing loaded.
 * UseFolder has to come before LoadCtpBridge, which asks for the folder when it runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "ctp/Ctpbridge.h"
#include "ctp/Ctptestkit.h"

namespace {

class FolderOf final : public TCtpBridgeFolderHost {
  public:
    explicit FolderOf(std::string folder) : folder_(std::move(folder)) {}
    std::string Folder() override { return folder_; }

  private:
    std::string folder_;
};

class CtpBindingTest : public qm::ctptest::CtpStoreTest {
  protected:
    void UseFolder(const char* folder)
    {
        folder_ = std::make_unique<FolderOf>(folder);
        token_ = CtpBridgeFolder.Install(*folder_);
    }
    void TearDown() override
    {
        // The bridge is freed while the base fixture's data still exists, since FreeCtpBridge
        // reaches it through CtpData.
        FreeCtpBridge();
        token_.Release();
        CtpStoreTest::TearDown();
    }

    std::unique_ptr<FolderOf> folder_;
    qm::SeamToken token_;
};

TEST_F(CtpBindingTest, TheBuildsBridgeBindsOnceAndFreesAgain)
{
    UseFolder(QM_CTP_BRIDGE_FOLDER);
    ASSERT_EQ(LoadCtpBridge(), 0) << data_->Bridge.Error();
    ASSERT_TRUE(IsCtpBridgeLoaded());
    const TCtpApiTable* api = CtpApi();
    ASSERT_NE(api, nullptr);
    EXPECT_NE(api->CreateFtdcUserTraderApi, nullptr);
    EXPECT_NE(api->ReqQryBrokerTradingAlgos, nullptr);
    EXPECT_NE(api->RegisterRspQueryBankAccountMoneyByFuture, nullptr);
    EXPECT_NE(api->Md_ReqUserLogout, nullptr);
    const auto bound = api->ReqOrderInsert;
    EXPECT_EQ(LoadCtpBridge(), 0) << "a second login reuses the table";
    EXPECT_EQ(CtpApi()->ReqOrderInsert, bound);
    EXPECT_EQ(FreeCtpBridge(), 0);
    EXPECT_FALSE(IsCtpBridgeLoaded());
    EXPECT_EQ(CtpApi(), nullptr);
    EXPECT_EQ(LoadCtpBridge(), 0) << "after a logout the next login binds again";
}

TEST_F(CtpBindingTest, ABridgeLackingOneExportOrMissingStaysUnloaded)
{
    for (const char* folder : {QM_CTP_LACKING_FOLDER, "/nonexistent/"}) {
        UseFolder(folder);
        EXPECT_EQ(LoadCtpBridge(), -1) << folder;
        EXPECT_FALSE(IsCtpBridgeLoaded()) << folder;
        EXPECT_EQ(CtpApi(), nullptr) << folder;
        // Released before the next UseFolder, which destroys the old folder object that the token
        // had installed.
        token_.Release();
    }
    EXPECT_NE(data_->Bridge.Error(), "");
    UseFolder(QM_CTP_LACKING_FOLDER);
    EXPECT_EQ(LoadCtpBridge(), -1);
    // The text names the first export that Bind misses, here one whose name the registration macro
    // puts together.
    EXPECT_EQ(data_->Bridge.Error(), "the bridge lacks RegisterMdRtnDepthMarketData");
}

} // namespace
