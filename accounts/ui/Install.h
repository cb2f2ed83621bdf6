// Registers the account windows with the window factory.
#pragma once

#include "base/seam/Installation.h"

void InstallAccountsUi(qm::Installation& program);
