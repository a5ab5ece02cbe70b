/*
 * Copies the cookies a web engine store reports into the jar as they come and go. Both signal
 * connections convert with ToJarCookie, so a removal describes a cookie in the same form as its
 * addition did.
 */
#include "gui/login/BrowserCookieStore.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>

namespace kwq::gui {

namespace {
// Cookie names, values and paths are bytes on the wire; they go into the jar unchanged.
Text ToText(const QByteArray& bytes) { return Text(bytes.constData(), bytes.size()); }
}  // namespace

Cookie ToJarCookie(const QNetworkCookie& cookie) {
  Cookie out;
  out.name = ToText(cookie.name());
  out.value = ToText(cookie.value());
  const QString domain = cookie.domain();
  // The dot also stays in out.domain: ".example.com" gives hostOnly false, "example.com" gives
  // true.
  out.hostOnly = !domain.startsWith(u'.');
  out.domain = ToText(domain.toUtf8());
  out.path = cookie.path().isEmpty() ? Text("/") : ToText(cookie.path().toUtf8());
  out.httpOnly = cookie.isHttpOnly();
  return out;
}

BrowserCookieStore::BrowserCookieStore(QWebEngineCookieStore* store, CookieJar& jar,
                                       QObject* parent)
    : QObject(parent), jar_(jar) {
  // With `this` as context, both connections end when this object is destroyed.
  connect(store, &QWebEngineCookieStore::cookieAdded, this,
          [this](const QNetworkCookie& cookie) { jar_.Add(ToJarCookie(cookie)); });
  connect(store, &QWebEngineCookieStore::cookieRemoved, this,
          [this](const QNetworkCookie& cookie) { jar_.Remove(ToJarCookie(cookie)); });
}

}  // namespace kwq::gui
