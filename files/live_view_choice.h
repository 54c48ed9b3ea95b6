#pragma once
// The live view as the user sets it up in the window: on or off, this
// computer only or the network, the port, and whether the address (its
// token) stays the same from one start to the next. Kept in the program's own
// settings file (AFDataLogger.ini), never in the settings or data files of
// the format. Also the words the live view's dialog and the command line say.
#include <QString>

#include "display/live_view_messages.h"

class LiveViewServer;

struct LiveViewChoice {
  // A port browsers and phones seldom find taken; the user may choose another.
  static constexpr quint16 kDefaultPort = 8080;

  bool on = false;
  // Every address of this computer, with the token, rather than the loopback alone.
  bool network = false;
  quint16 port = kDefaultPort;
  // The same token at every start, so a bookmark or a printed code goes on working.
  bool keepAddress = false;
  // The token kept with keepAddress; empty otherwise.
  QString token;

  bool operator==(const LiveViewChoice&) const = default;
};

// The choice kept in the INI file at `path`; the defaults (off) when there is
// none or it holds nothing usable.
LiveViewChoice ReadLiveViewChoice(const QString& path);
// Keeps `choice` in the INI file at `path`, leaving its other keys alone. A
// kept token is a key to the readings: the file is then readable by its
// owner alone. False when the file could not be written.
bool WriteLiveViewChoice(const QString& path, const LiveViewChoice& choice);

// Where the server listens for this choice: the loopback, or every address.
LiveViewAddress LiveViewAddressOf(const LiveViewChoice& choice);

// Starts or stops the server as the choice says; a running server is started
// again only when where it listens, or its token, would change. With
// keepAddress the token the server took is kept in the choice. False when it
// was to be on and could not listen (the server says why).
bool ApplyLiveViewChoice(LiveViewServer& server, LiveViewChoice& choice);

// What the dialog shows: the kept choice, or where the server listens when it
// runs (started from the command line, say).
LiveViewChoice LiveViewChoiceShown(const LiveViewChoice& kept, const LiveViewServer& server);

// "Live view: http://..." for standard error, once the server listens.
QString LiveViewAnnouncement(const LiveViewServer& server);
// Why the live view is not on: "Live view: cannot listen on ADDRESS: WHY".
QString LiveViewFailureText(const QString& address, const QString& reason);
// How an address is written on the command line: "8080", "0.0.0.0:8080", "[::1]:8080".
QString LiveViewAddressText(const LiveViewAddress& address);

// What the dialog says above the address: off, where to open it, or why it
// could not start.
QString LiveViewStatusText(const LiveViewServer& server, const LiveViewChoice& choice);
