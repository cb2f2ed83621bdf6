// The trade link's message handlers, grouped by area; each area lives in its
// own unit and the dispatcher (Tccdispatch.cpp) routes to them by message id.
// A handler reads the body and answers through the link's public interface.
#pragma once

class TMsgData;
class TTccLink;

using TTccHandler = void (*)(TTccLink& link, const TMsgData& body);

// Session replies (Tccsession.cpp): user login 3101, user logout 3102,
// account access 3121, account release 3122, server address 3164.
void TccUserLoginReply(TTccLink& link, const TMsgData& body);
void TccLogoutReply(TTccLink& link, const TMsgData& body);
void TccAccAccessReply(TTccLink& link, const TMsgData& body);
void TccAccReleaseReply(TTccLink& link, const TMsgData& body);
void TccServerAddressReply(TTccLink& link, const TMsgData& body);
