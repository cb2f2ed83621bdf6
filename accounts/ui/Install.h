// Registers the account windows with the window factory.
#pragma once

void InstallAccountsUi();
