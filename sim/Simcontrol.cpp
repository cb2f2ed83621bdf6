/*
 * Keeps the simulated broker's servers and applies one parsed control command at a time to them.
 * Apply tests the verb in turn: commands on the market, the futures front, the web service and the
 * logins return from branches of their own, and the rest are taken as faults for the servers
 * registered under the target name. Registration stores plain pointers, so the servers must live
 * as long as commands are applied. Its order counts too, since market commands go to the trade
 * server added first.
 */
#include "sim/Simcontrol.h"

#include "sim/Pricesim.h"
#include "sim/Simctpcommand.h"
#include "sim/Simserver.h"
#include "sim/Simweb.h"

namespace qm::sim {

void SimControls::AddTradeServer(const std::string& name, SimTradeServer& server)
{
    // The same object is held twice: under its name as a fault target for drop, stop and the like,
    // and in trades_ for the commands that need the trade interface.
    AddServer(name, server);
    trades_.push_back(&server);
}

void SimControls::AddPriceServer(const std::string& name, SimPriceServer& server)
{
    AddServer(name, server);
    prices_.push_back(&server);
}

std::string SimControls::Apply(const SimControl& control)
{
    if (control.verb == "last" || control.verb == "price") {
        // The test for an empty list must come first, because front() on an empty vector is
        // undefined. It gives the same message as an unknown product.
        if (trades_.empty() || !trades_.front()->SetLastPrice(
                                   control.target, static_cast<int32_t>(control.value), control.touch))
            return "no product " + control.target + " in the market";
        return {};
    }
    if (control.verb == "product") {
        if (trades_.empty() || !priceData_)
            return "no market to list the product in";
        // The assignment below would replace an existing entry, so a code already listed is turned
        // away first.
        if (priceData_->products.count(control.product.code))
            return "product " + control.product.code + " is listed already";
        // Stored before any server is called, as ListProduct is handed just the code.
        priceData_->products[control.product.code] = control.product;
        // The trade classes first: a terminal takes a product's data only
        // for a class it knows.
        trades_.front()->AddProduct(control.product);
        for (SimPriceServer* price : prices_)
            price->ListProduct(control.product.code);
        return {};
    }
    if (control.verb == "pricemessage") {
        // Without this test the loop would run zero times and the command would count as done.
        if (prices_.empty())
            return "no price server";
        for (SimPriceServer* price : prices_)
            price->Announce(static_cast<int16_t>(control.value), control.message);
        return {};
    }
    if (control.verb == "auction") {
        if (trades_.empty() ||
            !trades_.front()->Logic().Market().SetAuction(control.target, control.value != 0))
            return "no product " + control.target + " in the market";
        return {};
    }
    if (control.verb == "ctp") {
        SimCtpCommand command;
        std::string error;
        // Tested before the line is parsed, so without a front even a malformed line gets this
        // answer.
        if (!ctp_)
            return "no futures front";
        return ParseSimCtpCommand(control.target, command, error) ? ApplySimCtpCommand(*ctp_, command)
                                                                  : error;
    }
    if (control.verb == "web") {
        if (!web_)
            return "no web service";
        if (control.target == "untrusted") {
            web_->QueueUntrusted(control.value != 0);
        } else if (control.target == "othername") {
            if (!web_->QueueOtherName(control.value != 0))
                return "no certificate for another name (--other-name-cert)";
        } else if (control.fault == "empty") {
            web_->QueueSwitch(control.target, FaultAnswer(SimWebFault::Empty));
        } else if (control.fault == "othercid") {
            web_->QueueSwitch(control.target, FaultAnswer(SimWebFault::OtherCid));
        } else if (control.fault == "status") {
            web_->QueueSwitch(control.target, StatusAnswer(static_cast<int>(control.value)));
        } else if (control.fault == "off") {
            web_->QueueSwitch(control.target, std::nullopt);
        } else if (control.fault == "nojson") {
            web_->QueueSwitch(control.target, FaultAnswer(SimWebFault::BadJson));
        } else if (control.fault == "nodata") {
            web_->QueueSwitch(control.target, TextAnswer(kSimNoDataAnswer));
        } else if (control.fault == "slow") {
            web_->QueueSwitch(control.target, SlowAnswer(static_cast<int>(control.value)));
        } else {
            // A fault not named above, an empty one included, ends here as a refusal built from
            // the value and the message.
            web_->QueueSwitch(control.target,
                              RefusalAnswer(static_cast<int32_t>(control.value), control.message));
        }
        return {};
    }
    if (control.verb == "dealer") {
        for (SimTradeServer* trade : trades_)
            trade->Logic().SetDealerRefusal(static_cast<int32_t>(control.value), control.message);
        return {};
    }
    if (control.verb == "refuse") {
        // The value is scaled by 1000 on the way, so 5 arrives at the gate as 5000.
        for (SimTradeServer* trade : trades_)
            trade->Logic().LoginGate().RefuseFor(control.value * 1000);
        return {};
    }
    // The verbs left all need a server name. The lookup precedes the verb tests, so an unknown
    // verb with an unknown target is reported as a missing server.
    const auto named = servers_.find(control.target);
    if (named == servers_.end())
        return "no server named " + control.target;
    for (SimFaultTarget* server : named->second) {
        if (control.verb == "drop") {
            server->DropConnections();
        } else if (control.verb == "stop") {
            server->Stop();
        } else if (control.verb == "start") {
            // A failed start ends the loop: servers registered earlier under the name have been
            // restarted, later ones are not tried.
            if (std::string error = server->Restart(); !error.empty())
                return error;
        } else if (control.verb == "garbage") {
            server->SendGarbage();
        } else if (control.verb == "slow") {
            server->SetAnswerDelay(control.value);
        } else {
            // Reached for an unknown verb whenever the name exists, because AddServer creates an
            // entry only together with its first server.
            return "unknown control " + control.verb;
        }
    }
    return {};
}

} // namespace qm::sim
