/*
 * Serves cover images on a loopback server under a path that is unique to each instance. A
 * per-ISBN table filled by Serve, Answer or Stall decides each answer's status, body and content
 * type; an ISBN missing from it gets a 404 HTML page. The handler counts every request per ISBN
 * under the mutex before answering. A stalled cover waits in the server until it is released,
 * outside the lock.
 */
#include "support/fake_covers.h"

#include <atomic>

FakeCovers::FakeCovers()
{
    // A path of its own, so that a port that comes back in a later test
    // never names a cover of an earlier one.
    static std::atomic<int> instances{0};
    path_ = QStringLiteral("/covers-%1").arg(++instances);
    // Only digits and X match as the ISBN, e.g. /covers-2/thumbnail/9784101010014.jpg gives group
    // 1.
    server_.server().Get(path_.toStdString() + R"(/thumbnail/([0-9X]+)\.jpg)",
                         [this](const httplib::Request& request, httplib::Response& response) {
                             const QString isbn = QString::fromStdString(request.matches[1].str());
                             TCover cover{404, "<html>no cover</html>", "text/html", false};
                             {
                                 std::lock_guard lock(mutex_);
                                 // Counted before the lookup, so 404 answers and stalled requests
                                 // are counted too.
                                 ++requests_[isbn];
                                 cover = covers_.value(isbn, cover);
                             }
                             // Waits after the lock is released, so other requests and the setters
                             // go on meanwhile.
                             if (cover.stall)
                                 server_.StallUntilReleased();
                             response.status = cover.status;
                             response.set_content(cover.body.toStdString(), cover.contentType);
                         });
    server_.Start();
}

FakeCovers::~FakeCovers() { server_.Stop(); }

// The base URL includes the instance's path, and UrlOf builds on it.
QString FakeCovers::baseUrl() const { return server_.baseUrl() + path_; }

QString FakeCovers::UrlOf(const QString& isbn13) const
{
    return baseUrl() + QStringLiteral("/thumbnail/") + isbn13 + QStringLiteral(".jpg");
}

void FakeCovers::Serve(const QString& isbn13, const QByteArray& bytes, const std::string& contentType)
{
    std::lock_guard lock(mutex_);
    covers_.insert(isbn13, TCover{200, bytes, contentType, false});
}

void FakeCovers::Answer(const QString& isbn13, int status, const QByteArray& page, const std::string& contentType)
{
    std::lock_guard lock(mutex_);
    covers_.insert(isbn13, TCover{status, page, contentType, false});
}

void FakeCovers::Stall(const QString& isbn13)
{
    std::lock_guard lock(mutex_);
    covers_.insert(isbn13, TCover{200, QByteArray(), "image/png", true});
}

int FakeCovers::requestCount(const QString& isbn13) const
{
    std::lock_guard lock(mutex_);
    return requests_.value(isbn13);
}
