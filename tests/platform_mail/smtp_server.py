"""Local SMTP servers for the mail tests, one per port:
  starttls   STARTTLS offered and required before anything else, login required
  implicit   TLS from the first byte, login required
  plain      no TLS offered at all, no login
  otherhost  STARTTLS with a certificate made for another host name
Every accepted message is written to OUTDIR/<n>.eml with its envelope in
OUTDIR/<n>.env (MAIL FROM on the first line, one recipient per line after it).
Prints READY when every server listens."""
import argparse, os, ssl, sys, threading, warnings
warnings.simplefilter("ignore")
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

p = argparse.ArgumentParser()
p.add_argument("--outdir", required=True)
p.add_argument("--cert", required=True)
p.add_argument("--key", required=True)
p.add_argument("--othercert", required=True)
p.add_argument("--otherkey", required=True)
p.add_argument("--user", required=True)
p.add_argument("--password", required=True)
p.add_argument("--ports", required=True, help="starttls,implicit,plain,otherhost")
a = p.parse_args()

lock = threading.Lock()
counter = [0]


class Store:
    async def handle_DATA(self, server, session, envelope):
        with lock:
            counter[0] += 1
            n = counter[0]
        base = os.path.join(a.outdir, str(n))
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".env", "w") as f:
            f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
        os.rename(base + ".eml.tmp", base + ".eml")
        return "250 Message accepted for delivery"


def authenticator(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login.decode() == a.user \
            and auth_data.password.decode() == a.password:
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False, message="535 5.7.8 Authentication credentials invalid")


def context(cert, key):
    c = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    c.load_cert_chain(cert, key)
    return c


ports = [int(x) for x in a.ports.split(",")]
servers = [
    Controller(Store(), hostname="127.0.0.1", port=ports[0], tls_context=context(a.cert, a.key),
               require_starttls=True, authenticator=authenticator, auth_required=True,
               auth_require_tls=True, server_hostname="localhost"),
    Controller(Store(), hostname="127.0.0.1", port=ports[1], ssl_context=context(a.cert, a.key),
               authenticator=authenticator, auth_required=True, auth_require_tls=False,
               server_hostname="localhost"),
    Controller(Store(), hostname="127.0.0.1", port=ports[2], server_hostname="localhost"),
    Controller(Store(), hostname="127.0.0.1", port=ports[3], tls_context=context(a.othercert, a.otherkey),
               require_starttls=True, authenticator=authenticator, auth_required=True,
               server_hostname="localhost"),
]
for s in servers:
    s.start()
print("READY", flush=True)
sys.stdin.read()  # runs until the test closes our standard input
for s in servers:
    s.stop()
