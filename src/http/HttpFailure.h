#pragma once
// The numbered failures of HttpFetch. The number is part of the message the caller sees,
// and every message ends in an ASCII "!".

#include <string_view>

#include "text/Text.h"

namespace kwq {

enum class HttpFailure : int {
  kNone = 0,
  kNoHttpSupport = 700,  // the HTTP library cannot be started
  kBadUrl = 701,         // the URL cannot be parsed (empty, another scheme, bad characters)
  kSession = 702,        // the transfer handle or its proxy settings
  kConnection = 703,     // connection settings (protocol, TLS verification)
  kRequest = 704,        // method, body and the transfer callbacks
  kTimeouts = 705,
  kCredentials = 707,    // server or proxy credentials; there is no 706
  kCookieFeature = 708,  // the library's own cookie handling
  kRedirects = 709,
  kHeaders = 710,   // composing or handing over the header lines, or a refused line
  kSend = 711,      // no connection, TLS refused, or the request could not be sent
  kNoAnswer = 712,  // connected, but no whole header block came back
  kRead = 713,      // the headers came, the body broke off
};

inline std::string_view HttpFailureMessageUtf8(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::kNone:
      return "";
    case HttpFailure::kNoHttpSupport:
      return "700 当前系统不支持WinHttp服务!";
    case HttpFailure::kBadUrl:
      return "701 解析URL地址失败!";
    case HttpFailure::kSession:
      return "702 创建WinHttp会话失败!";
    case HttpFailure::kConnection:
      return "703 创建WinHttp连接失败!";
    case HttpFailure::kRequest:
      return "704 创建WinHttp请求失败!";
    case HttpFailure::kTimeouts:
      return "705 设置超时时间失败!";
    case HttpFailure::kCredentials:
      return "707 设置代理凭证失败!";
    case HttpFailure::kCookieFeature:
      return "708 禁止自动设置Cookies失败!";
    case HttpFailure::kRedirects:
      return "709 重定向设置失败!";
    case HttpFailure::kHeaders:
      return "710 设置协议头失败!";
    case HttpFailure::kSend:
      return "711 发送请求失败!";
    case HttpFailure::kNoAnswer:
      return "712 服务器未响应!";
    case HttpFailure::kRead:
      return "713 读取数据失败!";
  }
  return "";
}

// The message as the engine's GBK text.
inline Text HttpFailureMessage(HttpFailure failure) { return Gbk(HttpFailureMessageUtf8(failure)); }

}  // namespace kwq
