#include "platform/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace veskaro::platform {

std::string describe(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::cancelled:
        return "キャンセルしました。";
    case HttpErrorKind::badURL:
        return "URLが正しくありません。";
    case HttpErrorKind::timedOut:
        return "要求がタイムアウトしました。";
    case HttpErrorKind::unsupportedURL:
        return "サポートされていないURLです。";
    case HttpErrorKind::cannotFindHost:
        return "指定されたホスト名のサーバが見つかりませんでした。";
    case HttpErrorKind::cannotConnectToHost:
        return "サーバに接続できませんでした。";
    case HttpErrorKind::networkConnectionLost:
        return "ネットワーク接続が切れました。";
    case HttpErrorKind::dnsLookupFailed:
        return "ホスト名を解決できませんでした。";
    case HttpErrorKind::notConnectedToInternet:
        return "インターネット接続がオフラインのようです。";
    case HttpErrorKind::badServerResponse:
        return "サーバから不正な応答がありました。";
    case HttpErrorKind::insecureConnectionRefused:
        return "安全でない接続は許可されていません。";
    case HttpErrorKind::dataLengthExceedsMaximum:
        return "応答のサイズが上限を超えました。";
    case HttpErrorKind::secureConnectionFailed:
        return "SSLエラーが起きたため、サーバへのセキュリティ保護された接続を確立できません。";
    case HttpErrorKind::serverCertificateUntrusted:
        return "このサーバの証明書は無効です。";
    case HttpErrorKind::unknown:
        break;
    }
    return "不明なエラーが起きました。";
}

std::optional<std::string> HttpResponse::header(const std::string& name) const
{
    auto sameName = [&](const std::pair<std::string, std::string>& entry) {
        return std::equal(entry.first.begin(), entry.first.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    auto found = std::find_if(headers.begin(), headers.end(), sameName);
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

} // namespace veskaro::platform
