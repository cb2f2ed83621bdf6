/*
 * Forwards each call to a table of function pointers. HttportProvide only remembers where the
 * table is, HttportLoad copies it into `bound`, and the calls after that work from the copy. A
 * null entry is answered for here, so a table may offer just some of the calls, and a call made
 * before loading fails instead of jumping through a null pointer.
 */
#include "core/Httport.h"

#include <cstdio>

namespace {

const THttportExports* provided = nullptr;
THttportExports bound{};

} // namespace

void HttportProvide(const THttportExports* exports)
{
    // Only the address is kept, so the table must still exist when HttportLoad copies it. A
    // binding that is already loaded does not change.
    provided = exports;
}

int HttportLoad()
{
    if (provided == nullptr)
        return -1;
    bound = *provided;
    return 0;
}

void HttportUnload()
{
    // `provided` stays set, so a later HttportLoad can bind the same table again.
    bound = THttportExports{};
}

bool HttportLoaded()
{
    return bound.H_Start != nullptr;
}

int32_t HttportStart()
{
    return bound.H_Start ? bound.H_Start() : -1;
}

int32_t HttportStop()
{
    return bound.H_Stop ? bound.H_Stop() : -1;
}

int32_t HttportSetOptionInt(int32_t value)
{
    if (!bound.H_SetOption)
        return -1;
    // The longest value, "-2147483648", needs 11 characters and the terminator.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    const char* texts[] = {text};
    return bound.H_SetOption(kHttportOptionInt, texts, 1);
}

int32_t HttportSetOptionTextInt(const char* text, int32_t value)
{
    if (!bound.H_SetOption)
        return -1;
    char number[16];
    snprintf(number, sizeof number, "%d", value);
    const char* texts[] = {text ? text : "", number};
    return bound.H_SetOption(kHttportOptionHostPort, texts, 2);
}

int32_t HttportSetOptionTexts(const char* text1, const char* text2, const char* text3)
{
    if (!bound.H_SetOption)
        return -1;
    const char* texts[] = {text1 ? text1 : "", text2 ? text2 : "", text3 ? text3 : ""};
    return bound.H_SetOption(kHttportOptionCredentials, texts, 3);
}

int32_t HttportSetProxyList(const char* const* hosts, const int32_t* ports, int count)
{
    if (!bound.H_SetOption)
        return -1;
    if (count > kHttportMaxProxies)
        count = kHttportMaxProxies;
    if (count < 0)
        count = 0;
    char entries[kHttportMaxProxies][128];
    const char* texts[kHttportMaxProxies];
    for (int i = 0; i < count; ++i) {
        // At most 100 host characters, the colon, 11 characters of port and the terminator make
        // 113 bytes, so a long host cannot push the port out of the 128.
        snprintf(entries[i], sizeof entries[i], "%.100s:%d", hosts[i] ? hosts[i] : "", ports[i]);
        texts[i] = entries[i];
    }
    return bound.H_SetOption(kHttportOptionProxyList, texts, count);
}

int32_t HttportSetProxy(const char* host, int32_t port)
{
    return HttportSetProxyList(&host, &port, 1);
}

int32_t HttportCreateMapping(int32_t* mappingId, uint16_t localPort, const char* remoteHost,
                             uint16_t remotePort, int32_t option, uint32_t flag)
{
    if (!bound.H_CreateMapping)
        return -1;
    THttportMapping mapping{};
    mapping.size = sizeof mapping;
    mapping.localPort = localPort;
    mapping.remoteHost = remoteHost;
    mapping.remotePort = remotePort;
    mapping.flag = flag;
    mapping.option = option;
    int32_t result = bound.H_CreateMapping(&mapping);
    // On failure the caller's id keeps its old value.
    if (result == 0 && mappingId != nullptr)
        *mappingId = mapping.mappingId;
    return result;
}

int32_t HttportDestroyMapping(int32_t mappingId)
{
    return bound.H_DestroyMapping ? bound.H_DestroyMapping(mappingId) : -1;
}

int32_t HttportGetListeningPort(int32_t mappingId)
{
    return bound.H_GetListeningPort ? bound.H_GetListeningPort(mappingId) : -1;
}

void HttportPoll()
{
    if (bound.H_Poll)
        bound.H_Poll();
}

int32_t HttportGetWaits(THttportWait* waits, int32_t max)
{
    // The answer is a number of waits, so a missing call gives 0 here and not -1.
    return bound.H_GetWaits && waits && max > 0 ? bound.H_GetWaits(waits, max) : 0;
}
