// What the margin, blotter and price links keep alike: the last socket event
// and error for the login steps to read, the socket buffers set on connect
// (0 leaves the system's), whether a login secret may go out without TLS,
// the one way in and the one way out of every message (a test link
// overrides the way out).
#pragma once

#include <cstdint>
#include <utility>

#include "core/Kvtsockcli.h"

class TMsgData;

class TServerLink : public KvtSockCli {
  public:
    virtual ~TServerLink() = default;

    void SetSocketBuffers(int32_t recvSize, int32_t sendSize);
    // Whether a login secret may go out on a link without TLS (off by default).
    void AllowUnencryptedSecrets(bool allow) { allowUnencryptedSecrets_ = allow; }

    uint8_t LinkEvent = 0; // links/Tcclink.h kLinkEvent*
    int32_t LastSocketError = 0;
    int32_t SockRecvBufSize = 0;
    int32_t SockSendBufSize = 0;

    // A message received from the server.
    virtual void OnMessage(uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length) = 0;

  protected:
    // Sets the connect, close, error and received-message events.
    TServerLink();

    bool MayCarrySecrets() const { return TlsOn() || allowUnencryptedSecrets_; }
    [[nodiscard]] virtual int32_t Transmit(uint16_t id, uint8_t msgClass, const void* payload,
                                           int32_t length);

  private:
    bool allowUnencryptedSecrets_ = false;
};

// What every login to a server carries of the program: its application id,
// version, release, build and language. Non-zero when a field did not fit.
int PutLoginProgram(TMsgData& body, int16_t appId, double version, double release, double build,
                    int8_t language);
// The user's right words, at most eight, after their count. Non-zero when a
// field did not fit.
int PutLoginRights(TMsgData& body, const uint32_t* rights, int count);

// Calls a hook of a link, which a folder may have left unset.
template <class Hook, class... Args> void CallLinkHook(const Hook& hook, Args&&... args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}
