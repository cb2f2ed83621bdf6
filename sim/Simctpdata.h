// The futures front's part of the broker's data file: the broker, its
// users, the trading day, the settlement statement, the instruments with
// their rates and price paths, and yesterday's positions.
//
//   [ctp]
//   broker_id = 9999
//   trading_day = 20260105
//   confirmed = no                    # the statement is confirmed already today
//   statement = 交易结算单              # one statement line (repeatable), sent in GB2312
//   price_rate = 2                    # depth records a second along each price path
//   [ctp_user DEMOF1]
//   password = demof1
//   investor_name = 演示投资者
//   cash = 1000000
//   refuse = 3                        # every login refused with this error id
//   position = IF2601 buy 20260102 2 3500.2 3510   # instrument, buy|sell, open date,
//                                     # volume, open price, last settlement price
//   [ctp_instrument IF2601]
//   id = SP IF2601&IF2602             # an id unlike the section's name (a combination's)
//   exchange = CFFEX
//   product = IF
//   name = 沪深300指数2601
//   class = 1                         # product class; 3: combination
//   tick = 0.2
//   multiplier = 300
//   position_date = 2                 # 1: positions by date, 2: not
//   margin = 0.12, 0.12               # long and short ratio by money
//   commission = 0.000023, 0.000023, 0.00069  # open, close, close today by money (per product)
//   status = 2                        # trading status
//   prices = 3500, 3500.4, 3501       # the price path, walked round and round
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qm::sim {

struct SimCtpPosition {
    std::string instrument;
    char direction = '0'; // '0' buy, '1' sell
    std::string openDate; // yyyymmdd
    int volume = 0;
    double openPrice = 0;
    double lastSettlement = 0;
};

struct SimCtpUser {
    std::string id;
    std::string password;
    std::string investorName; // UTF-8 here, GB2312 on the wire
    double cash = 1000000;
    int refuseErrorId = 0; // 0: logins accepted
    std::vector<SimCtpPosition> positions;
};

struct SimCtpInstrument {
    std::string id;
    std::string exchange = "CFFEX";
    std::string product;
    std::string name;
    char productClass = '1';
    double tick = 1;
    int multiplier = 1;
    char positionDateType = '2';
    double longMargin = 0.1;
    double shortMargin = 0.1;
    double openCommission = 0;
    double closeCommission = 0;
    double closeTodayCommission = 0;
    char status = '2';
    std::vector<double> prices;
    int deliveryYear = 0;
    int deliveryMonth = 0;
    std::string expireDate;
};

struct SimCtpData {
    std::string brokerId = "9999";
    std::string tradingDay = "20260105";
    bool confirmed = false;
    std::vector<std::string> statement;
    int priceRate = 2;
    std::map<std::string, SimCtpUser> users;             // by user id as given
    std::map<std::string, SimCtpInstrument> instruments; // by instrument id
};

// A line of a [ctp], [ctp_user NAME] or [ctp_instrument NAME] section, read
// by the data file's parser.
class SimCtpParser {
  public:
    explicit SimCtpParser(SimCtpData& data) : data_(data) {}
    // True when `kind` is one of the futures sections (`error` then says
    // what is wrong with the header, if anything).
    bool Section(const std::string& kind, const std::string& name, std::string& error);
    // The fault of a "key = value" line in the current futures section, or "".
    std::string Value(const std::string& key, const std::string& value);

  private:
    enum class Part { Broker, User, Instrument };
    SimCtpData& data_;
    Part part_ = Part::Broker;
    std::string name_;
};

// UTF-8 text in GB2312 (characters it lacks become '?').
std::string SimGbText(const std::string& utf8);

} // namespace qm::sim
