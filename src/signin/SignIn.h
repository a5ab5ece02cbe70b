#pragma once
// Taking over the browser's sign-in: the portal's cookies are sent with a request for its
// home page, and the page tells whether a user is signed in and which token the market-trend
// requests carry.

#include <atomic>
#include <string_view>

#include "app/Hosts.h"
#include "app/Reporter.h"
#include "session/CookieStore.h"
#include "signin/Session.h"
#include "text/Text.h"

namespace kwq {

// What the portal's home page says about the sign-in.
struct SignInPage {
  bool accepted = false;  // a user is named between "loginUserId=" and ";"
  Text token;             // between the first "Token" and the next ";" ("Token=x;" gives "=x")
};

SignInPage ReadSignInPage(std::string_view page);

struct SignInResult {
  bool accepted = false;
  Text token;          // meaningful only when accepted
  Text portalCookies;  // the portal's cookies merged with those the home page set
};

// The home page of the portal on `hosts`: scheme + host + "/portal/home.htm".
Text PortalHomeUrl(const Hosts& hosts);

// Reads the portal's cookies from `store`, fetches the home page with them and reads it.
// Every failure (no cookies, a failed request, no user in the page) is a rejection. Blocks
// on the network, so the window runs it off its UI thread; `cancel` aborts the request.
SignInResult FetchSignIn(CookieStore& store, const Hosts& hosts,
                         const std::atomic<bool>* cancel = nullptr);

// Takes the result over on the UI thread: an accepted sign-in replaces the session's token,
// tells the user and then marks the session signed in (the sign-in button's caption follows).
// A rejection only tells the user. Returns whether the sign-in was accepted.
bool ApplySignIn(const SignInResult& result, Session& session, Reporter& reports);

}  // namespace kwq
