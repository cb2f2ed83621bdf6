// Binding of the HTTP tunnelling library that carries server links through a
// proxy. The program is built with a tunnelling library of its own, which it
// hands to this binding at start (`HttportProvide`) in place of a library
// file; until it is provided and loaded every call answers -1, and the proxy
// tunnel reports that failure.
#pragma once

#include <cstdint>

// Option ids of the library's set-option call.
constexpr int32_t kHttportOptionProxyList = 0x20000;   // 1-3 texts "%.100s:%d"
constexpr int32_t kHttportOptionCredentials = 0x20001; // user name, password, user agent
constexpr int32_t kHttportOptionHostPort = 0x20002;    // a host text and its port as "%d"
constexpr int32_t kHttportOptionInt = 0x20003;         // an integer as "%d"

constexpr int kHttportMaxProxies = 3;

// The mapping request of the create-mapping call. The library listens on
// 127.0.0.1 at a port of its own choosing (`localPort` is the one asked for)
// and answers the mapping id in `mappingId`.
struct THttportMapping {
    uint32_t size;
    uint16_t localPort;
    uint16_t reserved1;
    const char* remoteHost;
    uint16_t remotePort;
    uint16_t reserved2;
    uint32_t flag;
    int32_t option;
    int32_t mappingId;
};

// A socket the library's poll has work on once it is readable (when `read`
// is not 0) or writable (when `write` is not 0).
struct THttportWait {
    int32_t socket;
    int32_t read;
    int32_t write;
};

// The library's calls, bound by name; each answers 0 for success.
struct THttportExports {
    int32_t (*H_Start)();
    int32_t (*H_SetOption)(int32_t id, const char* const* texts, int32_t count);
    int32_t (*H_CreateMapping)(THttportMapping* mapping);
    // The 127.0.0.1 port the mapping listens on, or -1.
    int32_t (*H_GetListeningPort)(int32_t mappingId);
    int32_t (*H_DestroyMapping)(int32_t mappingId);
    int32_t (*H_Stop)();
    // The library works inside the program's poll; it has no thread.
    void (*H_Poll)();
    // Fills at most `max` waits and answers their number: what a program
    // that sleeps between its polls waits on.
    int32_t (*H_GetWaits)(THttportWait* waits, int32_t max);
};

// The library `HttportLoad` binds; null withdraws it.
void HttportProvide(const THttportExports* exports);
// 0 when the library was provided and its calls are bound, else -1.
int HttportLoad();
void HttportUnload();
bool HttportLoaded();

int32_t HttportStart();
int32_t HttportStop();
int32_t HttportSetOptionInt(int32_t value);
int32_t HttportSetOptionTextInt(const char* text, int32_t value);
int32_t HttportSetOptionTexts(const char* text1, const char* text2, const char* text3);
// One "%.100s:%d" text per host and port; the count is cut to 3.
int32_t HttportSetProxyList(const char* const* hosts, const int32_t* ports, int count);
int32_t HttportSetProxy(const char* host, int32_t port);
// 0 with the mapping id stored, else the library's code.
int32_t HttportCreateMapping(int32_t* mappingId, uint16_t localPort, const char* remoteHost,
                             uint16_t remotePort, int32_t option, uint32_t flag);
int32_t HttportDestroyMapping(int32_t mappingId);
// The port the links connect to on 127.0.0.1 for a mapping; -1 when unknown.
int32_t HttportGetListeningPort(int32_t mappingId);
// Lets the library move its connections on; from the program's main poll.
void HttportPoll();
// The sockets the next HttportPoll has work on when they are ready; none
// while the library is not loaded.
int32_t HttportGetWaits(THttportWait* waits, int32_t max);
