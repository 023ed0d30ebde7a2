#pragma once

#include "support/loopback_server.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <mutex>
#include <string>

// An in-process stand-in for NDL Search's cover thumbnails on 127.0.0.1:
// GET <baseUrl>/thumbnail/<ISBN-13>.jpg answers what the test told it for
// that ISBN, and 404 for any other. It counts the requests for each.
class FakeCovers final
{
public:
    FakeCovers();
    ~FakeCovers();

    // What a settings file gives as the NDL endpoint.
    QString baseUrl() const;
    QString UrlOf(const QString& isbn13) const;

    void Serve(const QString& isbn13, const QByteArray& bytes, const std::string& contentType = "image/png");
    // Answers with that status and a page of text.
    void Answer(const QString& isbn13, int status, const QByteArray& page, const std::string& contentType = "text/html");
    // Holds every request for it until the fake goes.
    void Stall(const QString& isbn13);

    int requestCount(const QString& isbn13) const;

private:
    struct TCover
    {
        int status = 200;
        QByteArray body;
        std::string contentType;
        bool stall = false;
    };

    LoopbackServer server_;
    QString path_;
    mutable std::mutex mutex_;
    QMap<QString, TCover> covers_;
    QMap<QString, int> requests_;
};
