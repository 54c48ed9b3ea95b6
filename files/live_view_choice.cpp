/*
 * Keeps the live view's settings in an INI file, brings the server in line with them, and builds
 * the texts shown about it. ApplyLiveViewChoice takes a choice that was read or edited. It
 * restarts the server only when the port or the token differs. It copies the token the server ends
 * with back into the choice, so WriteLiveViewChoice can save it. LiveViewChoiceShown and the text
 * functions read the running server back for display.
 */
#include "files/live_view_choice.h"

#include <QFile>
#include <QSettings>

#include "display/live_view_server.h"

namespace {
const QString kGroup = QStringLiteral("LiveView");
const QString kOnKey = QStringLiteral("On");
const QString kNetworkKey = QStringLiteral("Network");
const QString kPortKey = QStringLiteral("Port");
const QString kKeepKey = QStringLiteral("KeepAddress");
const QString kTokenKey = QStringLiteral("Token");
}  // namespace

LiveViewChoice ReadLiveViewChoice(const QString& path) {
  LiveViewChoice choice;
  QSettings file(path, QSettings::IniFormat);
  file.beginGroup(kGroup);
  choice.on = file.value(kOnKey, false).toBool();
  choice.network = file.value(kNetworkKey, false).toBool();
  bool ok = false;
  const uint port = file.value(kPortKey).toUInt(&ok);
  // A missing, non-numeric or out-of-range port, such as 0 or 70000, leaves the choice's default
  // port in place.
  if (ok && port >= 1 && port <= 65535) choice.port = static_cast<quint16>(port);
  choice.keepAddress = file.value(kKeepKey, false).toBool();
  const QString token = file.value(kTokenKey).toString();
  // A token edited by hand into something shorter or guessable is not taken.
  if (choice.keepAddress && IsLiveViewToken(token)) choice.token = token;
  return choice;
}

bool WriteLiveViewChoice(const QString& path, const LiveViewChoice& choice) {
  {
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(kGroup);
    file.setValue(kOnKey, choice.on);
    file.setValue(kNetworkKey, choice.network);
    file.setValue(kPortKey, choice.port);
    file.setValue(kKeepKey, choice.keepAddress);
    if (choice.keepAddress && !choice.token.isEmpty())
      file.setValue(kTokenKey, choice.token);
    else
      file.remove(kTokenKey);
    file.endGroup();
    file.sync();
    // A failed sync is reported as false, and the permissions below are then left alone.
    if (file.status() != QSettings::NoError) return false;
  }
  // A file holding a kept token is limited to its owner's reading and writing, since anyone with
  // the address can watch the readings.
  if (choice.keepAddress && !choice.token.isEmpty())
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return true;
}

LiveViewAddress LiveViewAddressOf(const LiveViewChoice& choice) {
  LiveViewAddress address;
  address.port = choice.port;
  if (choice.network) address.host = QHostAddress(QHostAddress::Any);
  return address;
}

bool ApplyLiveViewChoice(LiveViewServer& server, LiveViewChoice& choice) {
  // A token only belongs to a kept network address; otherwise it is cleared, so Start gets an
  // empty token.
  if (!choice.keepAddress || !choice.network) choice.token.clear();
  if (!choice.on) {
    server.Stop();
    return true;
  }
  // Keeping the address the user is looking at now keeps its token.
  if (choice.keepAddress && choice.network && choice.token.isEmpty()) choice.token = server.Token();
  const LiveViewAddress address = LiveViewAddressOf(choice);
  // On the network the running server must have a token, and a kept token must equal it; locally
  // it must have none, since a server without a token is the local one.
  const bool sameToken =
      choice.network
          ? !server.Token().isEmpty() && (!choice.keepAddress || server.Token() == choice.token)
          : server.Token().isEmpty();
  // Only a differing port or token restarts the server, so applying the same choice again keeps
  // the address already in use.
  const bool same = server.IsRunning() && server.Port() == choice.port && sameToken;
  if (!same && !server.Start(address, choice.token)) return false;
  // The server's token after a start is taken into the choice, so a later write saves the address
  // now served.
  if (choice.keepAddress && choice.network) choice.token = server.Token();
  return true;
}

LiveViewChoice LiveViewChoiceShown(const LiveViewChoice& kept, const LiveViewServer& server) {
  LiveViewChoice shown = kept;
  if (!server.IsRunning()) return shown;
  shown.on = true;
  shown.network = !server.Token().isEmpty();
  shown.port = server.Port();
  return shown;
}

QString LiveViewAnnouncement(const LiveViewServer& server) {
  return QStringLiteral("Live view: ") + server.Url();
}

QString LiveViewFailureText(const QString& address, const QString& reason) {
  return QStringLiteral("Live view: cannot listen on %1: %2").arg(address, reason);
}

QString LiveViewAddressText(const LiveViewAddress& address) {
  // A null host means no network address: the text is the port alone, such as "8080".
  if (address.host.isNull()) return QString::number(address.port);
  QString host = address.host.toString();
  if (address.host.protocol() == QAbstractSocket::IPv6Protocol) host = u'[' + host + u']';
  if (address.host == QHostAddress(QHostAddress::Any)) host = QStringLiteral("0.0.0.0");
  return host + u':' + QString::number(address.port);
}

QString LiveViewStatusText(const LiveViewServer& server, const LiveViewChoice& choice) {
  if (!choice.on) return QStringLiteral("The live view is off.");
  if (!server.IsRunning())
    return QStringLiteral("The live view could not start on port %1: %2")
        .arg(choice.port)
        .arg(server.ErrorText());
  if (server.Token().isEmpty())
    return QStringLiteral("Open this address in a browser on this computer:");
  return QStringLiteral(
      "Open this address on a phone or computer on the same network (scan the code with the "
      "phone's camera). Anyone with the address can watch the readings; nobody can change "
      "anything.");
}
