// The window manager's fan-outs: events that concern every open window of
// some kinds reach each of them through its entry point. Windows never call
// each other; the walks here do, in a fixed order.
#pragma once

// The language changed: the main window first (captions and title), then
// every open window that shows texts, then the servers.
void BroadcastLanguage();
// Tells the servers the user's language (when a user is logged in).
void SendLanguageToServer();
