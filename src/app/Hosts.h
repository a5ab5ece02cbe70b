#pragma once
// The addresses of the services the program talks to.

#include "text/Text.h"

namespace kwq {

// Where the program's requests go. The product's values are fixed; tests point them at
// servers on 127.0.0.1 (scheme "http://").
struct Hosts {
  Text scheme = "https://";
  Text marketTrendHost = "sycm.taobao.com/mc";
  Text analyticsPortalHost = "sycm.taobao.com";
  // How long a search request may wait for the service; below 1: HttpFetch's 30 s. Tests
  // shorten it to see a silent service give up in a second.
  int requestTimeoutSeconds = 0;
};

}  // namespace kwq
