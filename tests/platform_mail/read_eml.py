"""Prints a received message as JSON: decoded headers, the text body and every
attachment's file name, type and SHA-256, as a mail program would see them."""
import email, email.policy, hashlib, json, sys

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)
out = {
    "from": str(msg["From"]), "to": str(msg["To"] or ""), "cc": str(msg["Cc"] or ""),
    "subject": str(msg["Subject"]), "raw_subject": msg.get("Subject").__str__(),
    "has_bcc": "Bcc" in msg, "date": str(msg["Date"] or ""), "message_id": str(msg["Message-ID"] or ""),
    "content_type": msg.get_content_type(), "text": "", "text_encoding": "", "attachments": [],
}
for part in msg.walk():
    if part.is_multipart():
        continue
    if part.get_content_disposition() == "attachment":
        data = part.get_payload(decode=True)
        out["attachments"].append({"filename": part.get_filename(), "type": part.get_content_type(),
                                   "sha256": hashlib.sha256(data).hexdigest()})
    elif part.get_content_type() == "text/plain":
        out["text"] = part.get_content()
        out["text_encoding"] = str(part["Content-Transfer-Encoding"])
print(json.dumps(out))
