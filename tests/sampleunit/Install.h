// The sample unit joins the program: one call after the program's folders.
#pragma once

void InstallSampleUnit();
