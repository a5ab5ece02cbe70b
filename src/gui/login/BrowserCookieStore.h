#pragma once
// Mirrors the cookie store of the login browser into the program's CookieJar. The browser
// reports every cookie it keeps or drops, HttpOnly ones included, on the UI thread; the
// jar answers the reads of the engine's threads with the usual domain and path matching.

#include <QObject>

#include "session/CookieJar.h"

class QNetworkCookie;
class QWebEngineCookieStore;

namespace kwq::gui {

// The jar's form of a browser cookie. The browser gives a host-only cookie the bare host as
// its domain and a domain cookie a leading dot.
Cookie ToJarCookie(const QNetworkCookie& cookie);

class BrowserCookieStore : public QObject {
  Q_OBJECT
 public:
  // `jar` must outlive this object; `store` belongs to the browser profile, which owns
  // this object or outlives it.
  BrowserCookieStore(QWebEngineCookieStore* store, CookieJar& jar, QObject* parent = nullptr);

 private:
  CookieJar& jar_;
};

}  // namespace kwq::gui
