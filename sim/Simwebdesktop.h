// The broker's desktop page ("/desktop.php") as the loopback broker serves
// it: "action=save" keeps the posted desktop of the account ("acc_no"),
// "action=load" answers it as "length:0:desktop:"; an account without a
// saved desktop is answered with status 1.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace qm::sim {

class SimWebDesktops {
  public:
    // The answer to the page's query and posted form.
    std::string Answer(const std::string& query, const std::string& form);

  private:
    std::mutex mutex_;
    std::map<std::string, std::string> desktops_;
};

} // namespace qm::sim
