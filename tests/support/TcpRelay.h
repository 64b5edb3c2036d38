/*
 * Forwards each TCP connection made to its own loopback port to a second connection it opens to
 * the target port, copying bytes both ways on one background thread that polls every socket. The
 * calling thread steers that thread only through three atomic flags and a wake-up pipe. hold()
 * makes client-to-broker bytes be read and thrown away, cut() has the thread close every link and
 * waits until it has, and the destructor stops and joins it. The link list is touched only by the
 * relay thread while that thread runs.
 */
#pragma once

// A relay on 127.0.0.1 between MQTT clients and a broker, on a thread of
// its own, that breaks the link the way a network does while the broker
// and its subscribers stay up: hold() drops what the clients send from then
// on (a stalled link: their messages are on their way and never arrive),
// cut() closes every connection through it. New connections pass again.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace metrolog {

class TcpRelay
{
public:
    // Binding to port 0 lets the kernel pick a free port, which getsockname reads back into mPort.
    // The thread starts last because run() uses the listener and the pipe from its first pass.
    explicit TcpRelay(std::uint16_t target) : mTarget(target)
    {
        mListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        socklen_t size = sizeof address;
        ::bind(mListener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(mListener, 16);
        ::getsockname(mListener, reinterpret_cast<sockaddr *>(&address), &size);
        mPort = ntohs(address.sin_port);
        if (::pipe(mWake) != 0)
            mWake[0] = mWake[1] = -1;
        mThread = std::thread([this] { run(); });
    }
    // Setting mStopping and poking the pipe wakes the thread out of poll. Joining before closing
    // any descriptor keeps run() from using one that is already closed.
    ~TcpRelay()
    {
        mStopping = true;
        poke();
        mThread.join();
        for (const Link &link : mLinks) {
            ::close(link.client);
            ::close(link.broker);
        }
        ::close(mListener);
        ::close(mWake[0]);
        ::close(mWake[1]);
    }
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    std::uint16_t port() const { return mPort; }
    void hold() { mHolding = true; }
    // Returns only after the relay thread has closed every link and cleared mCutting, so every
    // connection made before the call is gone; holding ends with it.
    void cut()
    {
        mCutting = true;
        poke();
        while (mCutting)
            std::this_thread::yield();
    }

private:
    struct Link
    {
        int client;
        int broker;
    };

    static sockaddr_in loopback(std::uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void poke()
    {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(mWake[1], &byte, 1);
    }

    // Reads once, up to 64 KiB, and writes all of it, looping over partial writes; with drop the
    // bytes are read and discarded. Returns false on end of stream or on a failed read or write,
    // and run() then closes both ends of the link.
    static bool pass(int from, int to, bool drop)
    {
        char buffer[65536];
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        for (ssize_t sent = 0; !drop && sent < got;) {
            const ssize_t n = ::write(to, buffer + sent, static_cast<size_t>(got - sent));
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    void run()
    {
        while (!mStopping) {
            if (mCutting) {
                for (const Link &link : mLinks) {
                    ::close(link.client);
                    ::close(link.broker);
                }
                mLinks.clear();
                mHolding = false;
                mCutting = false;
            }
            // Slots 0 and 1 are the listener and the wake pipe. Link i has its client at 2 + 2i
            // and its broker at 3 + 2i, and the loop below relies on that layout.
            std::vector<pollfd> fds{{mListener, POLLIN, 0}, {mWake[0], POLLIN, 0}};
            for (const Link &link : mLinks) {
                fds.push_back({link.client, POLLIN, 0});
                fds.push_back({link.broker, POLLIN, 0});
            }
            // The 100 ms timeout makes the loop recheck mStopping and mCutting even without a
            // poke.
            if (::poll(fds.data(), fds.size(), 100) <= 0)
                continue;
            // Draining the pipe keeps a past poke from waking every later poll.
            if (fds[1].revents) {
                char bytes[64];
                [[maybe_unused]] const ssize_t read = ::read(mWake[0], bytes, sizeof bytes);
            }
            std::vector<Link> kept;
            for (std::size_t i = 0; i < mLinks.size(); ++i) {
                const pollfd &client = fds[2 + 2 * i];
                const pollfd &broker = fds[3 + 2 * i];
                bool open = true;
                if (client.revents)
                    open = pass(mLinks[i].client, mLinks[i].broker, mHolding);
                if (open && broker.revents)
                    open = pass(mLinks[i].broker, mLinks[i].client, false);
                if (open) {
                    kept.push_back(mLinks[i]);
                } else {
                    ::close(mLinks[i].client);
                    ::close(mLinks[i].broker);
                }
            }
            mLinks = kept;
            // Accepting only after the links are passed keeps mLinks in step with the fds built
            // before poll; the new link is polled from the next pass.
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(mListener, nullptr, nullptr);
                const int broker = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address = loopback(mTarget);
                if (client >= 0 && ::connect(broker, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                    mLinks.push_back({client, broker});
                } else {
                    ::close(client);
                    ::close(broker);
                }
            }
        }
    }

    std::uint16_t mTarget;
    std::uint16_t mPort = 0;
    int mListener = -1;
    int mWake[2] = {-1, -1};
    std::vector<Link> mLinks;
    std::atomic<bool> mHolding{false};
    std::atomic<bool> mCutting{false};
    std::atomic<bool> mStopping{false};
    std::thread mThread;
};

} // namespace metrolog
