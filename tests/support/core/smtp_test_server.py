"""A real SMTP server on 127.0.0.1 for the mail tests (aiosmtpd).

Prints "READY <port>" once it listens. With --stall it stops reading at DATA and never answers. Every command the client sends that matters (EHLO,
STARTTLS, AUTH) is written to events.log in the output folder; every mail taken is parsed and
written as message-N.json with its attachments as message-N-attachment-K.bin. Stops when its
standard input closes.
"""

import argparse
import asyncio
import json
import os
import ssl
import sys
import threading
from email import policy
from email.parser import BytesParser

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def event(self, text):
        with open(os.path.join(self.folder, "events.log"), "a", encoding="utf-8") as log:
            log.write(text + "\n")

    def message(self, envelope):
        self.count += 1
        prefix = os.path.join(self.folder, "message-%d" % self.count)
        with open(prefix + ".eml", "wb") as raw:
            raw.write(envelope.content)
        msg = BytesParser(policy=policy.default).parsebytes(envelope.content)
        # Header values as they were written, not as the parser would rewrite them.
        raw_headers = BytesParser(policy=policy.compat32).parsebytes(envelope.content, headersonly=True)
        body = ""
        attachments = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.get_filename():
                path = "%s-attachment-%d.bin" % (prefix, len(attachments) + 1)
                with open(path, "wb") as out:
                    out.write(part.get_payload(decode=True))
                attachments.append({"filename": part.get_filename(), "file": path,
                                    "contentType": part.get_content_type()})
            elif part.get_content_type() == "text/plain":
                body += part.get_content()
        record = {
            "mailFrom": envelope.mail_from,
            "rcptTos": envelope.rcpt_tos,
            "subject": str(msg["subject"]),
            "date": str(raw_headers["date"]),
            "from": str(raw_headers["from"]),
            "to": str(raw_headers["to"]),
            "messageId": str(raw_headers["message-id"]),
            "contentType": msg.get_content_type(),
            "bodyLines": body.splitlines(),
            "attachments": attachments,
        }
        # Written under a temporary name first: a reader never sees half a record.
        with open(prefix + ".tmp", "w", encoding="utf-8") as out:
            json.dump(record, out, ensure_ascii=False)
        os.replace(prefix + ".tmp", prefix + ".json")


class Handler:
    def __init__(self, recorder):
        self.recorder = recorder

    async def handle_DATA(self, server, session, envelope):
        self.recorder.message(envelope)
        return "250 OK"


class RecordingSMTP(SMTP):
    def __init__(self, recorder, stall, *args, **kwargs):
        self.recorder = recorder
        self.stall = stall
        super().__init__(*args, **kwargs)

    async def smtp_EHLO(self, arg):
        self.recorder.event("EHLO")
        return await super().smtp_EHLO(arg)

    async def smtp_STARTTLS(self, arg):
        self.recorder.event("STARTTLS")
        return await super().smtp_STARTTLS(arg)

    async def smtp_AUTH(self, arg):
        self.recorder.event("AUTH " + (arg or "").split(" ")[0])
        return await super().smtp_AUTH(arg)

    async def smtp_DATA(self, arg):
        if self.stall:
            # A server that stops reading in the middle of the message and never answers again.
            self.recorder.event("DATA-STALLED")
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            self.transport.pause_reading()
            await asyncio.sleep(3600)
            return
        return await super().smtp_DATA(arg)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--stall", action="store_true")
    args = parser.parse_args()

    recorder = Recorder(args.out)
    handler = Handler(recorder)
    tls = None
    if args.cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.cert, args.key)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == args.user
              and auth_data.password.decode() == args.password)
        recorder.event("AUTH-%s %s" % ("OK" if ok else "REFUSED", mechanism))
        return AuthResult(success=ok, handled=False)

    def factory():
        return RecordingSMTP(
            recorder, args.stall, handler, hostname="varlo-test", tls_context=tls,
            require_starttls=tls is not None,
            # Without TLS the server offers AUTH in the clear, so a test can see that the client
            # never takes it up.
            auth_require_tls=tls is not None,
            authenticator=authenticate)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(factory, host="127.0.0.1", port=0))
    port = server.sockets[0].getsockname()[1]

    def wait_for_stdin():
        sys.stdin.read()
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=wait_for_stdin, daemon=True).start()
    print("READY %d" % port, flush=True)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
