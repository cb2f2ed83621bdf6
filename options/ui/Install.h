// The option windows: the deziva devevo window (Market > Deziva Devevo,
// desktop "OPTPRICE") and the option position pay-out, opened from the
// positions window's "Options Pay Out". Called once by the program at start.
#pragma once

#include "base/seam/Installation.h"

void InstallOptionsUi(qm::Installation& program);
