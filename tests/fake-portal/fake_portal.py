#!/usr/bin/python3
"""A stand-in for the desktop portal's file chooser and print dialog, for tests on a private bus.

It owns org.freedesktop.portal.Desktop, answers FileChooser.OpenFile and SaveFile and
Print.PreparePrint and Print from a queue file and logs every call as one JSON line. It shows
nothing, prints nothing and must never run on a user's bus.

Queue file: a JSON list, consumed from the front, one entry per call:
  {"uris": ["file:///tmp/a.wav"]}   response 0 with those URIs ("{handle_token}" in a URI is
                                     replaced by the call's token, to tell concurrent calls apart)
  {"cancel": true}                  response 1 with empty results, as when the user cancels
  {"response": 2}                   that response code with empty results
  {"error": "org.freedesktop.DBus.Error.AccessDenied", "message": "..."}
                                    the method call fails with that D-Bus error
  {"print": true}                   PreparePrint: response 0 with the settings and page setup it
                                     received (A4 portrait when none) and a token
  {"save_to": "/tmp/out.pdf"}       Print: the document behind the file descriptor it received is
                                     copied to that path, then response 0
An empty or missing queue answers response 2.
Log file: {"method", "parent_window", "title", "options"} per call, options as plain JSON;
PreparePrint adds "settings" and "page_setup".
Prints "ready" on standard output once the name is owned.
"""

import argparse
import json
import os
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
  <interface name="org.freedesktop.portal.Print">
    <method name="PreparePrint">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="settings" direction="in"/>
      <arg type="a{sv}" name="page_setup" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="Print">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="h" name="fd" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>
"""


# The page setup a print dialog answers when the caller sent none: A4 portrait, GTK's default
# margins, in millimetres.
A4_PAGE_SETUP = {
    "PPDName": GLib.Variant("s", "A4"),
    "Name": GLib.Variant("s", "iso_a4"),
    "DisplayName": GLib.Variant("s", "A4"),
    "Width": GLib.Variant("d", 210.0),
    "Height": GLib.Variant("d", 297.0),
    "MarginTop": GLib.Variant("d", 6.35),
    "MarginBottom": GLib.Variant("d", 14.32),
    "MarginLeft": GLib.Variant("d", 6.35),
    "MarginRight": GLib.Variant("d", 6.35),
    "Orientation": GLib.Variant("s", "portrait"),
}


def request_path(sender, token):
    return "%s/request/%s/%s" % (OBJECT_PATH, sender.lstrip(":").replace(".", "_"), token)


class FakePortal:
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
        page_setup = None
        if method == "PreparePrint":
            parent_window, title, settings, page_setup, options = parameters.unpack()
            record = {"settings": settings, "page_setup": page_setup}
        elif method == "Print":
            parent_window, title, fd_index, options = parameters.unpack()
            record = {}
        else:
            parent_window, title, options = parameters.unpack()
            record = {}
        record.update(
            {"method": method, "parent_window": parent_window, "title": title, "options": options}
        )
        self.log(record)
        answer = self.next_answer()
        if "error" in answer:
            invocation.return_dbus_error(answer["error"], answer.get("message", "refused"))
            return
        token = options.get("handle_token", "fake%d" % self.calls)
        handle = request_path(sender, token)
        results = {}
        if "uris" in answer:
            response = 0
            uris = [uri.replace("{handle_token}", token) for uri in answer["uris"]]
            results["uris"] = GLib.Variant("as", uris)
        elif answer.get("print"):
            response = 0
            settings_in = parameters.get_child_value(2)
            setup_in = parameters.get_child_value(3)
            results["settings"] = settings_in
            results["page-setup"] = setup_in if page_setup else GLib.Variant("a{sv}", A4_PAGE_SETUP)
            results["token"] = GLib.Variant("u", self.calls)
        elif "save_to" in answer:
            response = 0
            fds = invocation.get_message().get_unix_fd_list()
            # The descriptor is a duplicate whose offset the sender may have left at the end.
            with os.fdopen(fds.get(fd_index), "rb") as document, open(answer["save_to"], "wb") as out:
                document.seek(0)
                out.write(document.read())
        elif answer.get("cancel"):
            response = 1
        else:
            response = int(answer.get("response", 2))
        invocation.return_value(GLib.Variant("(o)", (handle,)))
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

    portal = FakePortal(args.queue, args.log)
    loop = GLib.MainLoop()
    interfaces = Gio.DBusNodeInfo.new_for_xml(INTERFACE_XML).interfaces

    def on_bus(connection, _name):
        for interface in interfaces:
            connection.register_object(OBJECT_PATH, interface, portal.on_call, None, None)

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
