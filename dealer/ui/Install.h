// Registers the dealer and AE windows with the window factory and their
// entry points with the window manager.
#pragma once

void InstallDealerUi();
