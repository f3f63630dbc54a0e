"""The WIS2 judge the relay's tests rely on: it must pass a good notification
and catch each fault a Global Broker or Cache would, and its broker must let
only the publisher publish."""
import base64
import copy
import hashlib
import json
import subprocess
import uuid

import pytest

from wis2_node import (Broker, HttpServer, Subscriber, data_topic, fetch_and_check,
                       judge_notification, judge_record, metadata_topic)

CENTRE = "xx-xbt-test"
DATA = b"BUFR" + bytes(range(256)) * 3 + b"7777"


def notification(data=DATA, href="http://127.0.0.1/x.bufr"):
    """A notification of `data`, inline and linked, as the relay sends one."""
    return {
        "id": str(uuid.uuid4()),
        "conformsTo": ["http://wis.wmo.int/spec/wnm/1/conf/core"],
        "type": "Feature",
        "geometry": {"type": "Point", "coordinates": [151.25, -33.9]},
        "properties": {
            "pubtime": "2026-12-08T12:05:12Z",
            "data_id": data_topic(CENTRE).removeprefix("origin/a/") + "/x",
            "datetime": "2026-12-08T11:40:00Z",
            "metadata_id": f"urn:wmo:md:{CENTRE}:xbt-profiles",
            "integrity": {"method": "sha512",
                          "value": base64.b64encode(hashlib.sha512(data).digest()).decode()},
            "content": {"encoding": "base64", "size": len(data),
                        "value": base64.b64encode(data).decode()},
            "gts": {"ttaaii": "IOSJ01", "cccc": "KWBC"},
        },
        "links": [{"href": href, "rel": "canonical", "type": "application/bufr",
                   "length": len(data)}],
    }


def padded(size):
    """A good notification padded to exactly `size` bytes."""
    message = notification()
    message["properties"]["producer"] = ""
    message["properties"]["producer"] = "x" * (size - len(json.dumps(message)))
    return json.dumps(message).encode()


def test_a_good_notification_passes_up_to_the_limits():
    assert judge_notification(data_topic(CENTRE), json.dumps(notification()), False, CENTRE) == []
    assert judge_notification(data_topic(CENTRE), padded(8192), False, CENTRE) == []
    inline_limit = notification(bytes(3072))
    assert len(inline_limit["properties"]["content"]["value"]) == 4096
    assert judge_notification(data_topic(CENTRE), json.dumps(inline_limit), False, CENTRE) == []


def two_canonical(message):
    message["links"].append(dict(message["links"][0]))


def wrong_digest(message):
    message["properties"]["integrity"] = notification(DATA + b"!")["properties"]["integrity"]


def wrong_size(message):
    message["properties"]["content"]["size"] += 1


def inline_too_long(message):
    message["properties"].update(notification(bytes(3073))["properties"])


@pytest.mark.parametrize("fault", [two_canonical, wrong_digest, wrong_size, inline_too_long])
def test_a_faulty_notification_fails(fault):
    message = notification()
    fault(message)
    assert len(judge_notification(data_topic(CENTRE), json.dumps(message), False, CENTRE)) == 1


def test_retained_oversized_or_misplaced_fails():
    good = json.dumps(notification())
    assert judge_notification(data_topic(CENTRE), good, True, CENTRE)
    assert judge_notification(data_topic(CENTRE), padded(8193), False, CENTRE)
    for topic in (data_topic(CENTRE).rsplit("/", 1)[0], data_topic("xx-other"),
                  data_topic(CENTRE).replace("ocean", "Ocean")):
        assert judge_notification(topic, good, False, CENTRE), topic


def record():
    """A discovery record of the relay's profiles."""
    return {
        "id": f"urn:wmo:md:{CENTRE}:xbt-profiles",
        "conformsTo": ["http://wis.wmo.int/spec/wcmp/2/conf/core"],
        "type": "Feature",
        "time": {"interval": ["2026-01-01", ".."], "resolution": "PT1H"},
        "geometry": {"type": "Polygon",
                     "coordinates": [[[-180, -90], [180, -90], [180, 90], [-180, 90], [-180, -90]]]},
        "properties": {
            "type": "dataset", "title": "XBT profiles", "description": "XBT drops from ships",
            "contacts": [{"organization": "Test centre", "roles": ["host"]}],
            "created": "2026-01-01T00:00:00Z",
            "themes": [{"concepts": [{"id": "ocean"}],
                        "scheme": "https://codes.wmo.int/wis/topic-hierarchy/earth-system-discipline"}],
            "wmo:dataPolicy": "core",
        },
        "links": [{"href": "mqtt://everyone:everyone@127.0.0.1:1883", "rel": "items",
                   "channel": data_topic(CENTRE), "type": "application/geo+json"},
                  {"href": "http://127.0.0.1/data/", "rel": "data"}],
    }


def test_the_record_judge():
    assert judge_record(json.dumps(record()), CENTRE) == []
    for change in ({"channel": metadata_topic(CENTRE)}, {"href": "http://127.0.0.1:1883"}):
        wrong = record()
        wrong["links"][0].update(change)
        assert judge_record(wrong, CENTRE), change
    wrong = record()
    wrong["properties"]["themes"][0]["concepts"][0]["id"] = "weather"
    assert judge_record(wrong, CENTRE)


def publish(broker, payload, *options, user="xbt-relay", password="relay-secret"):
    credentials = ["-u", user, "-P", password] if user else []
    return subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker.port), "-q", "1",
                           "-t", data_topic(CENTRE), "-s", *credentials, *options],
                          input=payload, capture_output=True, timeout=30).returncode


def test_round_trip_through_the_node(tmp_path):
    with Broker("xbt-relay", "relay-secret") as broker, Subscriber(broker) as subscriber, \
            HttpServer(tmp_path) as server:
        (tmp_path / "x.bufr").write_bytes(DATA)
        message = notification(href=f"{server.base_url}/x.bufr")
        payload = json.dumps(message).encode()

        assert publish(broker, b"anonymous", user=None) != 0
        publish(broker, b"not the relay", user="everyone", password="everyone")
        assert publish(broker, payload) == 0
        # Published first, a message of everyone's would have arrived first.
        topic, received, retain = subscriber.wait_for(1)[0]
        assert received == payload
        assert judge_notification(topic, received, retain, CENTRE) == []
        assert fetch_and_check(received) == (DATA, [])
        wrong_length, wrong_digest = copy.deepcopy(message), copy.deepcopy(message)
        wrong_length["links"][0]["length"] += 1
        wrong_digest["properties"]["integrity"] = notification(b"other")["properties"]["integrity"]
        assert fetch_and_check(wrong_length)[1] and fetch_and_check(wrong_digest)[1]

        broker.stop()
        broker.start()
        subscriber.wait_subscribed(times=2)
        assert publish(broker, payload, "-r") == 0
        topic, received, retain = subscriber.wait_for(2)[1]
        assert retain and judge_notification(topic, received, retain, CENTRE)
