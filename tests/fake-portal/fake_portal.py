#!/usr/bin/python3
"""A stand-in for the desktop portal's file chooser, for tests on a private session bus.

It owns org.freedesktop.portal.Desktop, answers FileChooser.OpenFile and SaveFile from a queue
file and logs every call as one JSON line. It shows nothing and must never run on a user's bus.

Queue file: a JSON list, consumed from the front, one entry per call:
  {"uris": ["file:///tmp/a.wav"]}   response 0 with those URIs ("{handle_token}" in a URI is
                                     replaced by the call's token, to tell concurrent calls apart)
  {"cancel": true}                  response 1 with empty results, as when the user cancels
  {"response": 2}                   that response code with empty results
  {"error": "org.freedesktop.DBus.Error.AccessDenied", "message": "..."}
                                    the method call fails with that D-Bus error
An empty or missing queue answers response 2.
Log file: {"method", "parent_window", "title", "options"} per call, options as plain JSON.
Prints "ready" on standard output once the name is owned.
"""

import argparse
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUS_NAME = "org.freedesktop.portal.Desktop"
OBJECT_PATH = "/org/freedesktop/portal/desktop"
REQUEST_INTERFACE = "org.freedesktop.portal.Request"
INTERFACE_XML = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="SaveFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>
"""


def request_path(sender, token):
    return "%s/request/%s/%s" % (OBJECT_PATH, sender.lstrip(":").replace(".", "_"), token)


class FakeFileChooser:
    def __init__(self, queue_path, log_path):
        self.queue_path = queue_path
        self.log_path = log_path
        self.calls = 0

    def next_answer(self):
        try:
            with open(self.queue_path, encoding="utf-8") as queue:
                answers = json.load(queue)
        except FileNotFoundError:
            answers = []
        if not answers:
            return {"response": 2}
        with open(self.queue_path, "w", encoding="utf-8") as queue:
            json.dump(answers[1:], queue)
        return answers[0]

    def log(self, record):
        with open(self.log_path, "a", encoding="utf-8") as log:
            # Byte-string options (a folder, say) unpack to bytes; log them as lists of numbers.
            log.write(json.dumps(record, default=list) + "\n")

    def on_call(self, connection, sender, _path, _interface, method, parameters, invocation):
        self.calls += 1
        parent_window, title, options = parameters.unpack()
        self.log(
            {"method": method, "parent_window": parent_window, "title": title, "options": options}
        )
        answer = self.next_answer()
        if "error" in answer:
            invocation.return_dbus_error(answer["error"], answer.get("message", "refused"))
            return
        token = options.get("handle_token", "fake%d" % self.calls)
        handle = request_path(sender, token)
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        results = {}
        if "uris" in answer:
            response = 0
            uris = [uri.replace("{handle_token}", token) for uri in answer["uris"]]
            results["uris"] = GLib.Variant("as", uris)
        elif answer.get("cancel"):
            response = 1
        else:
            response = int(answer.get("response", 2))
        # Signalled straight after the reply, as quickly as a portal can: a client that
        # subscribes only after reading the reply misses it.
        connection.emit_signal(
            sender, handle, REQUEST_INTERFACE, "Response",
            GLib.Variant("(ua{sv})", (response, results)),
        )


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--queue", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()

    chooser = FakeFileChooser(args.queue, args.log)
    loop = GLib.MainLoop()
    interface = Gio.DBusNodeInfo.new_for_xml(INTERFACE_XML).interfaces[0]

    def on_bus(connection, _name):
        connection.register_object(OBJECT_PATH, interface, chooser.on_call, None, None)

    def on_name_acquired(_connection, _name):
        print("ready", flush=True)

    status = 0

    def on_name_lost(_connection, _name):
        nonlocal status
        print("fake portal: could not own " + BUS_NAME, file=sys.stderr, flush=True)
        status = 1
        loop.quit()

    Gio.bus_own_name(
        Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
        on_bus, on_name_acquired, on_name_lost,
    )
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, lambda: loop.quit() or GLib.SOURCE_REMOVE)
    loop.run()
    return status


if __name__ == "__main__":
    sys.exit(main())
