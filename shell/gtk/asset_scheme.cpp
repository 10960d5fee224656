/*
 * Answers kelva: scheme requests from the embedded assets. registerAssetScheme keeps the lookup
 * function in a heap cell that WebKit frees with the scheme, and serve reads it for each request.
 * Requests outside the app origin, or for unknown paths, finish with a not-found error. Found
 * files stream straight from their embedded bytes, with the asset's content type and the shared
 * security headers.
 */
#include "shell/gtk/asset_scheme.h"

#include <webkit/webkit.h>

#include <string>

namespace kelva {
namespace {

using AssetFinder = const Asset* (*)(std::string_view);

void fail(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  AssetFinder findAsset = *static_cast<AssetFinder*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const Asset* asset = isAppUri(uri) && path != nullptr ? findAsset(path) : nullptr;
  if (asset == nullptr) {
    // An empty path falls back to the whole address in the message.
    fail(request, std::string(path != nullptr && *path != '\0' ? path : uri) + ": not found");
    return;
  }

  // The embedded bytes live as long as the program: the stream borrows them.
  GInputStream* body = g_memory_input_stream_new_from_data(
      asset->data.data(), static_cast<gssize>(asset->data.size()), nullptr);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(body, static_cast<gint64>(asset->data.size()));
  std::string_view type = asset->contentType;
  // WebKit takes the bare media type, so "text/html; charset=utf-8" becomes "text/html", while the
  // Content-Type header below keeps the full value with its charset.
  std::string mimeType(type.substr(0, type.find(';')));
  webkit_uri_scheme_response_set_content_type(response, mimeType.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", std::string(type).c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers

  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(body);
}

}  // namespace

void registerAssetScheme(WebKitWebContext* context, const Asset* (*findAsset)(std::string_view)) {
  webkit_web_context_register_uri_scheme(
      context, kAppScheme, serve, new AssetFinder(findAsset),
      [](gpointer data) { delete static_cast<AssetFinder*>(data); });
  // A secure origin, like https: the page gets the same APIs it would get from a web server.
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), kAppScheme);
}

}  // namespace kelva
