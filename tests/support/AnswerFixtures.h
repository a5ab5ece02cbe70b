#pragma once
// Related-word answers as the service writes them (UTF-8 JSON on one line).

#include <string>
#include <vector>

namespace kwq::test {

// One record, with every field in the service's usual order.
struct Record {
  std::string keyword;
  std::string suv = "1";
  std::string shv = "2";
  std::string clickRate = "0.1";
  std::string tmClickRatio = "0.2";
  std::string onlineGoodsCnt = "100";
  std::string p4pAmt = "150";
  std::string payConvRate = "0.05";
};

inline std::string RecordJson(const Record& r) {
  return R"({"keyword":")" + r.keyword + R"(","suv":)" + r.suv + R"(,"shv":)" + r.shv +
         R"(,"clickRate":)" + r.clickRate + R"(,"tmClickRatio":)" + r.tmClickRatio +
         R"(,"onlineGoodsCnt":)" + r.onlineGoodsCnt + R"(,"p4pAmt":)" + r.p4pAmt +
         R"(,"payConvRate":)" + r.payConvRate + "}";
}

inline std::string Answer(const std::vector<std::string>& recordsJson) {
  std::string body = R"({"code":0,"data":[)";
  for (std::size_t i = 0; i < recordsJson.size(); ++i) body += (i ? "," : "") + recordsJson[i];
  return body + R"(],"message":"ok"})";
}

inline std::string Answer(const std::vector<Record>& records) {
  std::vector<std::string> json;
  for (const Record& r : records) json.push_back(RecordJson(r));
  return Answer(json);
}

// An answer listing these keywords with the default fields.
inline std::string AnswerFor(const std::vector<std::string>& keywords) {
  std::vector<Record> records;
  for (const std::string& k : keywords) records.push_back(Record{k});
  return Answer(records);
}

}  // namespace kwq::test
