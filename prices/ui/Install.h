// The price windows join the window manager.
#pragma once

void InstallPricesUi();
