// Stands in for the cloud profile client until it exists: a login that waits
// for the cloud's host preparation (LoginRequest 5) takes the path of a cloud
// that cannot be reached, 5 -> 7 -> 11, so that a login with typed hosts goes
// on to connect.
#pragma once

// One step, run where the cloud client's poll runs (after the login step).
void PollCloudStandIn();
