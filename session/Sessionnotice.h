// The terminal's own notices about the user's session ("Still logged in,
// please logout first!"): they are of no use once the session has ended,
// so the logout closes them, on show or waiting. Other notices (a server's
// message still to be read, a reply) are not these and stay.
#pragma once

#include <string>

#include "base/seam/Seam.h"
#include "core/Commonio.h"

class TSessionNoticeHost {
  public:
    virtual ~TSessionNoticeHost() = default;
    // Without a consumer, a plain pop-up notice.
    virtual void Queue(const std::string& text, const std::string& caption)
    {
        QueuePopupMsg(text.c_str(), caption.c_str());
    }
    virtual void CloseAll() {}
};
inline qm::Seam<TSessionNoticeHost> SessionNoticeHost{"SessionNoticeHost"};
