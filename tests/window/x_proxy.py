#!/usr/bin/env python3
"""An X display of its own that passes every connection on to a real one.

    x_proxy.py N        relays the display :M it takes to the X server :N, after
                        printing ":M" on a line of standard output

On SIGUSR1 it stops reading from its clients (shutdown of their sockets for
reading), so each client's next write to the X server fails with EPIPE, as it
does when a server goes away mid-write, while replies still reach it and its
reads find the connection open. On SIGTERM it ends, removing what it made.

The display taken is the first free one from :400 up: its lock file
/tmp/.X<M>-lock is made first (so no X server that starts meanwhile takes it),
then its abstract socket, where Xlib looks first, and its socket file.
"""
import os
import select
import signal
import socket
import sys

real = int(sys.argv[1])


def take_display():
    for number in range(400, 1000):
        lock = "/tmp/.X%d-lock" % number
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(fd, b"%10d\n" % os.getpid())
        os.close(fd)
        path = "/tmp/.X11-unix/X%d" % number
        listeners = []
        try:
            for address in ("\0" + path, path):
                s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                s.bind(address)
                s.listen(8)
                listeners.append(s)
        except OSError:
            for s in listeners:
                s.close()
            os.unlink(lock)
            continue
        return number, lock, path, listeners
    sys.exit("no free display")


number, lock, path, listeners = take_display()
pairs = {}  # socket -> the socket it relays to
clients = []
deaf = False


def stop_reading_clients(*_):
    global deaf
    deaf = True
    for c in clients:
        try:
            c.shutdown(socket.SHUT_RD)
        except OSError:
            pass


def end(*_):
    for p in (lock, path):
        try:
            os.unlink(p)
        except OSError:
            pass
    sys.exit(0)


signal.signal(signal.SIGUSR1, stop_reading_clients)
signal.signal(signal.SIGTERM, end)
print(":%d" % number, flush=True)

try:
    while True:
        watched = listeners + [s for s in pairs if not (deaf and s in clients)]
        readable, _, _ = select.select(watched, [], [], 1.0)
        for s in readable:
            if s in listeners:
                client, _ = s.accept()
                server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                server.connect("/tmp/.X11-unix/X%d" % real)
                pairs[client], pairs[server] = server, client
                clients.append(client)
                continue
            if s not in pairs or (deaf and s in clients):
                continue
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
            other = pairs[s]
            if not data:
                for x in (s, other):
                    pairs.pop(x, None)
                    x.close()
                continue
            try:
                other.sendall(data)
            except OSError:
                pass
finally:
    end()
