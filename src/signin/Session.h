#pragma once
// The seller's sign-in: whether the program counts as signed in, and the token the
// market-trend requests carry. Written on the UI thread at sign-in, read by search runs on
// theirs. The sign-in button's caption is this state's view.

#include <functional>
#include <mutex>

#include "text/Text.h"

namespace kwq {

class Session {
 public:
  // Called on the changing thread after the signed-in state changed (the window then shows
  // Caption()).
  void SetOnChange(std::function<void()> onChange);

  bool SignedIn() const;
  Text Token() const;
  // The sign-in button's caption for this state: "点击登录淘宝账号" until signed in, then
  // "登录成功" (GBK).
  Text Caption() const;

  // An accepted sign-in comes in two steps: its token first, then, once the seller has been
  // told, the signed-in state.
  void SetToken(Text token);
  void MarkSignedIn();
  // Both steps at once.
  void SignIn(Text token);
  // Drops the token when the program ends; the signed-in state stays.
  void ForgetToken();

 private:
  void Changed();

  mutable std::mutex mutex_;
  bool signedIn_ = false;
  Text token_;
  std::function<void()> onChange_;
};

}  // namespace kwq
