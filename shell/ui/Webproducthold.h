// The product a broker page hands to the order tickets through its title: a
// product already known goes at once; one not known yet is subscribed and
// goes with its first price. The window that holds it polls it on every
// data change and releases it when the window closes.
#pragma once

#include "shell/Webbox.h"

#include <string>

class TWebProductHold {
  public:
    TWebProductHold() = default;
    ~TWebProductHold() { Release(); }
    TWebProductHold(const TWebProductHold&) = delete;
    TWebProductHold& operator=(const TWebProductHold&) = delete;

    // A second hand-over releases the product the first one still holds.
    void Take(const TProductHandOver& handOver);
    void Poll();
    void Release();
    const std::string& Product() const { return product_; }

  private:
    std::string product_;
    double price_ = 0;
};
