"""The relay's WIS2 node seen from outside, as a Global Broker and a Global
Cache see it: a mosquitto broker set up as a node's, a subscriber that
collects what the relay publishes, a web server for its data folder, and
judges of notifications and discovery records that return the problems
they find (an empty list when there are none).

Needs Debian's mosquitto, mosquitto-clients, python3-paho-mqtt and
python3-jsonschema.
"""
import base64
import functools
import gzip
import hashlib
import http.server
import json
import os
import pathlib
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.parse
import urllib.request

import jsonschema
import paho.mqtt.client as mqtt
from paho.mqtt.subscribeoptions import SubscribeOptions

SCHEMAS = pathlib.Path(__file__).resolve().parents[2] / "schema"
NOTIFICATION_SCHEMA = json.loads((SCHEMAS / "wis2-notification-message.schema.json").read_text())
RECORD_SCHEMA = json.loads((SCHEMAS / "wcmp2-record.schema.json").read_text())
DISCIPLINE_SCHEME = "https://codes.wmo.int/wis/topic-hierarchy/earth-system-discipline"
LINK_SCHEMES = {"http", "https", "ftp", "sftp"}
ANNOUNCING = {"canonical", "update", "deletion"}
MAX_MESSAGE = 8192
MAX_INLINE = 4096


def data_topic(centre_id):
    """The topic of the relay's XBT profiles."""
    return (f"origin/a/wis2/{centre_id}/data/core/ocean/"
            "surface-based-observations/ship-sub-surface")


def metadata_topic(centre_id):
    """The topic on which the centre announces its discovery records."""
    return f"origin/a/wis2/{centre_id}/metadata"


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _as_json(document):
    return document if isinstance(document, dict) else json.loads(document)


def _schema_problems(schema, document):
    validator = jsonschema.Draft202012Validator(schema, format_checker=jsonschema.FormatChecker())
    return [f"{error.json_path}: {error.message}" for error in validator.iter_errors(document)]


def _digest(method, data):
    return base64.b64encode(hashlib.new(method.replace("-", "_"), data).digest()).decode()


def _inline_bytes(content):
    """The data a notification carries inline; raises ValueError if its
    value does not decode."""
    if content["encoding"] == "utf-8":
        return content["value"].encode("utf-8")
    data = base64.b64decode(content["value"], validate=True)
    return gzip.decompress(data) if content["encoding"] == "gzip" else data


class Broker:
    """Debian's mosquitto on a free port of 127.0.0.1, set up as a node's
    broker: `everyone` reads origin/# and cache/#, the publisher writes
    origin/a/wis2/#, and no one gets in without a password."""

    def __init__(self, publisher, password):
        self.folder = tempfile.mkdtemp(prefix="wis2-broker-")
        self.port = _free_port()
        self.process = None
        passwords = os.path.join(self.folder, "passwords")
        subprocess.run(["mosquitto_passwd", "-c", "-b", passwords, "everyone", "everyone"],
                       check=True)
        subprocess.run(["mosquitto_passwd", "-b", passwords, publisher, password], check=True)
        with open(os.path.join(self.folder, "acl"), "w") as acl:
            acl.write("user everyone\ntopic read origin/#\ntopic read cache/#\n\n"
                      f"user {publisher}\ntopic write origin/a/wis2/#\n")
        self.config = os.path.join(self.folder, "mosquitto.conf")
        with open(self.config, "w") as config:
            # As root mosquitto would otherwise become its own user, who
            # cannot read this private folder; as anyone else `user` is unused.
            config.write(f"listener {self.port} 127.0.0.1\n"
                         "allow_anonymous false\n"
                         f"password_file {passwords}\n"
                         f"acl_file {os.path.join(self.folder, 'acl')}\n"
                         "persistence false\n"
                         "user root\n"
                         "log_dest stderr\n")

    def url(self, user, password):
        """The broker's address with a user's credentials, as the relay takes it."""
        return f"mqtt://{user}:{password}@127.0.0.1:{self.port}"

    def start(self, timeout=10):
        """Starts mosquitto on the broker's port and returns once it accepts connections."""
        log_path = os.path.join(self.folder, "mosquitto.log")
        with open(log_path, "ab") as log:
            self.process = subprocess.Popen(["mosquitto", "-c", self.config],
                                            stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        while True:
            if self.process.poll() is not None:
                self.process = None
                raise RuntimeError("mosquitto stopped: " + open(log_path).read())
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return self
            except OSError:
                if time.monotonic() > deadline:
                    self.stop()
                    raise RuntimeError(f"mosquitto not listening on {self.port} after {timeout} s")
                time.sleep(0.02)

    def stop(self):
        """Stops mosquitto; the port stays the broker's for the next start()."""
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process = None

    def __enter__(self):
        try:
            return self.start()
        except RuntimeError:
            self.__exit__()
            raise

    def __exit__(self, *_):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


class Subscriber:
    """A Global Broker's subscription to the node: QoS 1 on origin/a/wis2/#,
    as `everyone`, collecting (topic, payload bytes, retain flag). MQTT 5's
    retain-as-published keeps a retained publication's flag visible, and the
    subscription is made again whenever the broker comes back."""

    def __init__(self, broker, topic="origin/a/wis2/#", user="everyone", password="everyone"):
        self.messages = []
        self.topic = topic
        self.refusal = None
        self.subscriptions = 0
        self.changed = threading.Condition()
        version = getattr(mqtt, "CallbackAPIVersion", None)
        self.client = mqtt.Client(*([version.VERSION2] if version else []),
                                  protocol=mqtt.MQTTv5)
        self.client.username_pw_set(user, password)
        self.client.reconnect_delay_set(min_delay=0.1, max_delay=0.5)
        self.client.on_connect = self._connected
        self.client.on_subscribe = self._subscribed
        self.client.on_message = self._received
        self.port = broker.port

    def _connected(self, client, userdata, flags, reason, properties=None):
        if getattr(reason, "value", reason) == 0:
            client.subscribe(self.topic, options=SubscribeOptions(qos=1, retainAsPublished=True))
        else:
            self.refusal = f"connection refused: {reason}"

    def _subscribed(self, client, userdata, mid, reasons, properties=None):
        codes = [getattr(reason, "value", reason) for reason in reasons]
        if any(code >= 0x80 for code in codes):
            self.refusal = f"subscription refused: {codes}"
        else:
            with self.changed:
                self.subscriptions += 1
                self.changed.notify_all()

    def _received(self, client, userdata, message):
        with self.changed:
            self.messages.append((message.topic, bytes(message.payload), bool(message.retain)))
            self.changed.notify_all()

    def wait_subscribed(self, times=1, timeout=10):
        """Waits until the broker has granted the subscription `times` times in
        all: after a broker's restart, once more than before it."""
        with self.changed:
            if not self.changed.wait_for(lambda: self.subscriptions >= times, timeout):
                raise AssertionError(self.refusal or f"not subscribed after {timeout} s")

    def wait_for(self, count, timeout=30):
        """Waits until at least `count` messages have arrived and returns them all."""
        with self.changed:
            if not self.changed.wait_for(lambda: len(self.messages) >= count, timeout):
                raise AssertionError(f"{len(self.messages)} of {count} messages within {timeout} s")
            return list(self.messages)

    def __enter__(self):
        self.client.connect_async("127.0.0.1", self.port)
        self.client.loop_start()
        try:
            self.wait_subscribed()
        except AssertionError:
            self.__exit__()
            raise
        return self

    def __exit__(self, *_):
        self.client.disconnect()
        self.client.loop_stop()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


class HttpServer:
    """Python's web server serving `folder` on a free port of 127.0.0.1, as the
    node's data server."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=os.fspath(folder))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.base_url = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *_):
        self.server.shutdown()
        self.server.server_close()


def judge_notification(topic, payload, retain, centre_id):
    """The problems a Global Broker finds with one message the node published
    on `topic`: its form, size, topic, links, inline data and digest."""
    problems = []
    if retain:
        problems.append("retained: notifications are never retained")
    if len(payload) > MAX_MESSAGE:
        problems.append(f"{len(payload)} bytes: longer than {MAX_MESSAGE}")
    levels = topic.split("/")
    if any(not level or level != level.lower() or "." in level for level in levels):
        problems.append(f"topic {topic!r}: levels are lower case, without dots")
    if topic not in (data_topic(centre_id), metadata_topic(centre_id)):
        problems.append(f"topic {topic!r} is neither {data_topic(centre_id)!r} "
                        f"nor {metadata_topic(centre_id)!r}")
    try:
        message = json.loads(payload)
    except ValueError as error:
        return problems + [f"not JSON: {error}"]
    schema_problems = _schema_problems(NOTIFICATION_SCHEMA, message)
    if schema_problems:
        return problems + schema_problems

    links = message["links"]
    announcing = [link["rel"] for link in links if link["rel"] in ANNOUNCING]
    if len(announcing) != 1:
        problems.append(f"links announce {announcing}: exactly one of canonical, update, deletion")
    for link in links:
        if urllib.parse.urlsplit(link["href"]).scheme not in LINK_SCHEMES:
            problems.append(f"link {link['href']!r}: not http, https, ftp or sftp")

    properties = message["properties"]
    integrity = properties.get("integrity")
    if not integrity or integrity["method"] != "sha512":
        problems.append(f"integrity {integrity}: the node gives a sha512 digest")
    content = properties.get("content")
    if content:
        if content["encoding"] != "base64":
            problems.append(f"content encoding {content['encoding']!r}: BUFR goes inline as base64")
        try:
            data = _inline_bytes(content)
        except (ValueError, OSError) as error:
            problems.append(f"content does not decode: {error}")
        else:
            if len(data) != content["size"]:
                problems.append(f"content is {len(data)} bytes, size says {content['size']}")
            if integrity and _digest(integrity["method"], data) != integrity["value"]:
                problems.append("content does not match the integrity digest")
    return problems


def fetch_and_check(notification):
    """Downloads what a notification's canonical or update link names, as a
    Global Cache does, and checks it against the link's length, the integrity
    digest and any inline content. Returns (bytes or None, problems)."""
    message = _as_json(notification)
    properties = message.get("properties", {})
    links = [link for link in message.get("links", []) if link.get("rel") in ("canonical", "update")]
    if len(links) != 1:
        return None, [f"{len(links)} canonical or update links, not one"]
    link = links[0]
    try:
        with urllib.request.urlopen(link["href"], timeout=30) as response:
            data = response.read()
    except (OSError, ValueError) as error:
        return None, [f"cannot download {link['href']}: {error}"]
    problems = []
    if link.get("length") != len(data):
        problems.append(f"downloaded {len(data)} bytes, the link's length is {link.get('length')}")
    integrity = properties.get("integrity")
    if not integrity:
        problems.append("no integrity digest to check the download against")
    elif _digest(integrity["method"], data) != integrity["value"]:
        problems.append(f"the download's {integrity['method']} is not the integrity value")
    content = properties.get("content")
    if content:
        try:
            if _inline_bytes(content) != data:
                problems.append("the inline content is not the downloaded data")
        except (ValueError, OSError) as error:
            problems.append(f"content does not decode: {error}")
    return data, problems


def judge_record(record_json, centre_id):
    """The problems a Global Broker finds with the node's discovery record of
    its XBT profiles: its form, its id, theme, data policy and broker link."""
    record = _as_json(record_json)
    problems = _schema_problems(RECORD_SCHEMA, record)
    if problems:
        return problems
    if not record["id"].startswith(f"urn:wmo:md:{centre_id}:"):
        problems.append(f"id {record['id']!r} is not the centre {centre_id!r}'s")
    properties = record["properties"]
    if not any(theme.get("scheme") == DISCIPLINE_SCHEME
               and any(concept["id"] == "ocean" for concept in theme["concepts"])
               for theme in properties["themes"]):
        problems.append("no theme with the earth-system discipline \"ocean\"")
    if properties["wmo:dataPolicy"] != "core":
        problems.append(f"data policy {properties['wmo:dataPolicy']!r}: XBT profiles are core data")
    links = record["links"]
    if not any(urllib.parse.urlsplit(link["href"]).scheme in ("mqtt", "mqtts")
               and link.get("channel") == data_topic(centre_id) for link in links):
        problems.append(f"no mqtt or mqtts link whose channel is {data_topic(centre_id)!r}")
    if not any(urllib.parse.urlsplit(link["href"]).scheme in ("http", "https") for link in links):
        problems.append("no http or https link to where the data is downloaded")
    return problems
