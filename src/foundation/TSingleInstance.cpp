/*
 * Lets a later start find the running instance through a named local socket and ask it to come
 * forward. The caller tries activateRunning first and calls listen when that returns false. The
 * request is a single quint16 written and read with QDataStream, and a match raises
 * activateRequested in the listening instance.
 */
#include "foundation/TSingleInstance.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>

namespace tyke {

TSingleInstance::TSingleInstance(QString name, QObject *parent) : QObject(parent), m_name(std::move(name)) {}

TSingleInstance::~TSingleInstance()
{
    if (m_server)
        m_server->close();
}

bool TSingleInstance::activateRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << kActivateMessage;
    socket.write(message);
    // The socket is destroyed on return, so the bytes are given time to leave first.
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool TSingleInstance::listen()
{
    if (m_server)
        return true;
    m_server = new QLocalServer(this);
    // Takes effect only when set before listen; it limits the socket to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    bool ok = m_server->listen(m_name);
    if (!ok && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // A socket file left behind by a crashed instance: nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(m_name);
        // If somebody does answer, the name is left to them and listen fails.
        if (!probe.waitForConnected(200)) {
            QLocalServer::removeServer(m_name);
            ok = m_server->listen(m_name);
        }
    }
    if (!ok) {
        // A server left in m_server would make the next call report success.
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                QDataStream in(s);
                quint16 message = 0;
                in >> message;
                if (message == kActivateMessage)
                    emit activateRequested();
            });
        }
    });
    return true;
}

} // namespace tyke
