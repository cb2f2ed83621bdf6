// The mouse wheel over an order form: with the "EnablePriceWheel" option a
// turn steps the form's focused price or quantity, and in every case the
// wheel scrolls or changes nothing else of the form (no list box turns to
// another item under the mouse).
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

// Watches `form` and every control it holds now, for the life of the form.
// `step` gets +1 for a turn up and -1 for a turn down.
void WatchPriceWheel(QWidget& form, std::function<void(int32_t direction)> step);
