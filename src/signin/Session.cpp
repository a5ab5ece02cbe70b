/*
 * Holds the sign-in flag and token behind one mutex, and tells a single listener when the flag is
 * set. SetToken stays silent; MarkSignedIn and SignIn notify.
 */
#include "signin/Session.h"

namespace kwq {

void Session::SetOnChange(std::function<void()> onChange) {
  std::lock_guard lock(mutex_);
  onChange_ = std::move(onChange);
}

bool Session::SignedIn() const {
  std::lock_guard lock(mutex_);
  return signedIn_;
}

Text Session::Token() const {
  std::lock_guard lock(mutex_);
  return token_;
}

Text Session::Caption() const { return SignedIn() ? Gbk("登录成功") : Gbk("点击登录淘宝账号"); }

void Session::SetToken(Text token) {
  {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
  }
}

void Session::MarkSignedIn() {
  {
    std::lock_guard lock(mutex_);
    signedIn_ = true;
  }
  Changed();
}

void Session::SignIn(Text token) {
  {
    // Both fields change under one lock, so a reader that sees the flag set by this call also
    // finds its token.
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
    signedIn_ = true;
  }
  Changed();
}

void Session::ForgetToken() {
  {
    std::lock_guard lock(mutex_);
    token_.clear();
    token_.shrink_to_fit();
  }
}

void Session::Changed() {
  std::function<void()> onChange;
  {
    std::lock_guard lock(mutex_);
    // Copied so the call happens unlocked: a listener that reads Caption() takes this same mutex.
    onChange = onChange_;
  }
  if (onChange) onChange();
}

}  // namespace kwq
