#!/usr/bin/env python3
"""Signing the kit's programs (tools/sign.sh) with a throwaway certificate
made here: the signature verifies, the signed images still carry everything
of cmake/image_check.py's table, a changed byte breaks the signature, a time
stamp from a time-stamp server (one of our own on the loopback, answering
through openssl ts) is added and verified, and settings that cannot sign
leave the programs as they were.

Usage: signing_test.py --root SOURCE --velmora EXE --stick-check EXE
"""
import argparse
import hashlib
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

ARGS = None


def run(command, env=None, **kwargs):
    return subprocess.run(command, capture_output=True, env=env, **kwargs)


TSA_CONFIG = """[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = {folder}/serial
signer_cert = {folder}/tsa.pem
signer_key = {folder}/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha1
ess_cert_id_alg = sha256
accuracy = secs:1
"""


class TimeStampServer:
    """An RFC 3161 time-stamp server on the loopback: each request is answered
    by openssl ts with a time-stamping certificate of its own (tsa.pem)."""

    def __init__(self, folder):
        self.folder = folder
        with open(os.path.join(folder, 'tsa.cnf'), 'w') as f:
            f.write(TSA_CONFIG.format(folder=folder))
        with open(os.path.join(folder, 'serial'), 'w') as f:
            f.write('01\n')
        subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2',
                        '-subj', '/CN=Velmora test time stamps', '-addext', 'extendedKeyUsage=critical,timeStamping',
                        '-keyout', os.path.join(folder, 'tsa.key'), '-out', os.path.join(folder, 'tsa.pem')],
                       check=True, capture_output=True)
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers['Content-Length']))
                reply = server.reply(query)
                self.send_response(200)
                self.send_header('Content-Type', 'application/timestamp-reply')
                self.send_header('Content-Length', str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        self.http = http.server.HTTPServer(('127.0.0.1', 0), Handler)
        self.url = 'http://127.0.0.1:%d/' % self.http.server_address[1]
        self.requests = 0
        threading.Thread(target=self.http.serve_forever, daemon=True).start()

    def reply(self, query):
        self.requests += 1
        with tempfile.TemporaryDirectory(dir=os.environ.get('VELMORA_SCRATCH')) as d:
            with open(os.path.join(d, 'query.tsq'), 'wb') as f:
                f.write(query)
            subprocess.run(['openssl', 'ts', '-reply', '-config', os.path.join(self.folder, 'tsa.cnf'),
                            '-queryfile', os.path.join(d, 'query.tsq'), '-out', os.path.join(d, 'reply.tsr')],
                           check=True, capture_output=True)
            with open(os.path.join(d, 'reply.tsr'), 'rb') as f:
                return f.read()

    def close(self):
        self.http.shutdown()
        self.http.server_close()


class Signing(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix='velmora-signing-test-', dir=os.environ.get('VELMORA_SCRATCH'))
        cls.cert = os.path.join(cls.temp, 'cert.pem')
        key = os.path.join(cls.temp, 'key.pem')  # kept: another PFX is made of it
        cls.pfx = os.path.join(cls.temp, 'signer.pfx')
        cls.password = 'pass word with blanks'
        subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2',
                        '-subj', '/CN=Velmora test signer', '-addext', 'extendedKeyUsage=codeSigning',
                        '-keyout', key, '-out', cls.cert], check=True, capture_output=True)
        subprocess.run(['openssl', 'pkcs12', '-export', '-inkey', key, '-in', cls.cert, '-out', cls.pfx,
                        '-passout', 'pass:' + cls.password], check=True, capture_output=True)
        cls.programs = []
        for source in (ARGS.velmora, ARGS.stick_check):
            copy = os.path.join(cls.temp, os.path.basename(source))
            shutil.copyfile(source, copy)
            cls.programs.append(copy)
        cls.env = dict(os.environ, VELMORA_SIGN_PFX=cls.pfx, VELMORA_SIGN_PASSWORD=cls.password)
        cls.env.pop('VELMORA_SIGN_TIMESTAMP_URL', None)
        cls.signed = run(['bash', os.path.join(ARGS.root, 'tools', 'sign.sh')] + cls.programs, env=cls.env)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp, ignore_errors=True)

    def image_check(self, programs, signed=True):
        return run([sys.executable, os.path.join(ARGS.root, 'cmake', 'image_check.py'),
                    '--manifest', os.path.join(ARGS.root, 'res', 'velmora.manifest')] +
                   (['--signed'] if signed else []) + programs)

    def copy(self, path, name):
        target = os.path.join(self.temp, name)
        shutil.copyfile(path, target)
        return target

    def test_the_certificate_is_described_for_the_release_note_as_windows_shows_it(self):
        described = run(['bash', os.path.join(ARGS.root, 'tools', 'sign.sh'), '--describe'], env=self.env)
        self.assertEqual(described.returncode, 0, described.stderr.decode())
        fields = dict(line.split('=', 1) for line in described.stdout.decode('utf-8').splitlines())
        # The Digital Signatures tab names the signer by the common name; the
        # certificate's Details give the SHA-1 thumbprint.
        self.assertEqual(fields['signer'], 'Velmora test signer')
        for digest in ('sha1', 'sha256'):
            der = run(['openssl', 'x509', '-in', self.cert, '-outform', 'DER']).stdout
            self.assertEqual(fields[digest], hashlib.new(digest, der).hexdigest())
        self.assertRegex(fields['expires'], r'^20[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2} UTC$')
        wrong = run(['bash', os.path.join(ARGS.root, 'tools', 'sign.sh'), '--describe'],
                    env=dict(self.env, VELMORA_SIGN_PASSWORD='not it'))
        self.assertNotEqual(wrong.returncode, 0)
        self.assertEqual(wrong.stdout, b'')

    def test_signed_programs_verify_and_carry_what_the_shipped_images_carry(self):
        self.assertEqual(self.signed.returncode, 0, self.signed.stderr.decode())
        self.assertIn('verified', self.signed.stdout.decode())
        for program in self.programs:
            with self.subTest(program=program):
                verified = run(['osslsigncode', 'verify', '-in', program, '-CAfile', self.cert])
                self.assertEqual(verified.returncode, 0, verified.stdout.decode())
        checked = self.image_check(self.programs)
        self.assertEqual(checked.returncode, 0, checked.stderr.decode())
        # Without its signature, the program is the build's again, when the
        # signature needed no padding: the certificate table starts on a
        # multiple of 8, which a stripped release image, whole file-alignment
        # blocks of 512, always is (the check builds keep their line tables).
        bare = os.path.join(self.temp, 'bare.exe')
        run(['osslsigncode', 'remove-signature', '-in', self.programs[0], '-out', bare])
        with open(bare, 'rb') as a, open(ARGS.velmora, 'rb') as b:
            original = b.read()
            if len(original) % 8 == 0:
                self.assertEqual(a.read(), original)

    def test_the_table_names_what_an_image_lacks(self):
        self.assertEqual(self.signed.returncode, 0)
        # The unsigned build is not signed.
        unsigned = self.image_check([ARGS.velmora])
        self.assertEqual(unsigned.returncode, 1)
        self.assertIn('Authenticode signature', unsigned.stderr.decode())
        self.assertEqual(self.image_check([ARGS.velmora], signed=False).returncode, 0)
        # A signed image whose terminal-server flag is gone, and so its checksum.
        changed = self.copy(self.programs[0], 'not-tsaware.exe')
        with open(changed, 'r+b') as f:
            data = f.read()
            nt = struct.unpack_from('<I', data, 0x3C)[0]
            flags = struct.unpack_from('<H', data, nt + 24 + 70)[0]
            f.seek(nt + 24 + 70)
            f.write(struct.pack('<H', flags & ~0x8000))
        checked = self.image_check([changed])
        self.assertEqual(checked.returncode, 1)
        message = checked.stderr.decode()
        self.assertIn('terminal-server aware', message)
        self.assertIn("a checksum that is the file's", message)
        self.assertNotIn('swap file', message)
        # ... and its signature no longer verifies.
        verified = run(['osslsigncode', 'verify', '-in', changed, '-CAfile', self.cert])
        self.assertNotEqual(verified.returncode, 0)

    def test_a_time_stamp_from_the_server_is_added_and_verified(self):
        folder = os.path.join(self.temp, 'tsa')
        os.makedirs(folder)
        server = TimeStampServer(folder)
        try:
            # The time-stamp server's certificate travels in the PFX, as a chain
            # does, so that the verification after signing can lead to it.
            pfx = os.path.join(self.temp, 'with-tsa.pfx')
            subprocess.run(['openssl', 'pkcs12', '-export', '-inkey', os.path.join(self.temp, 'key.pem'),
                            '-in', self.cert, '-certfile', os.path.join(folder, 'tsa.pem'), '-out', pfx,
                            '-passout', 'pass:' + self.password], check=True, capture_output=True)
            program = self.copy(ARGS.stick_check, 'stamped.exe')
            env = dict(self.env, VELMORA_SIGN_PFX=pfx, VELMORA_SIGN_TIMESTAMP_URL=server.url)
            signed = run(['bash', os.path.join(ARGS.root, 'tools', 'sign.sh'), program], env=env)
            self.assertEqual(signed.returncode, 0, signed.stderr.decode())
            self.assertIn('time-stamped', signed.stdout.decode())
            self.assertEqual(server.requests, 1)
        finally:
            server.close()
        verified = run(['osslsigncode', 'verify', '-in', program, '-CAfile', self.cert,
                        '-TSA-CAfile', os.path.join(folder, 'tsa.pem')])
        self.assertEqual(verified.returncode, 0, verified.stdout.decode())
        self.assertIn('Timestamp Server Signature verification: ok', verified.stdout.decode())
        checked = self.image_check([program])
        self.assertEqual(checked.returncode, 0, checked.stderr.decode())

    def test_settings_that_cannot_sign_say_so_and_leave_the_program_as_it_was(self):
        cases = [
            ('wrong password', dict(VELMORA_SIGN_PASSWORD='wrong'), 1, 'cannot be opened'),
            ('no password', dict(VELMORA_SIGN_PASSWORD=None), 2, 'VELMORA_SIGN_PASSWORD is not set'),
            ('no certificate', dict(VELMORA_SIGN_PFX=os.path.join(self.temp, 'none.pfx')), 2, 'VELMORA_SIGN_PFX'),
            ('a time-stamp server that is not there',
             dict(VELMORA_SIGN_TIMESTAMP_URL='http://127.0.0.1:9/'), 1, 'time stamp'),
        ]
        for name, settings, status, message in cases:
            with self.subTest(name):
                program = self.copy(ARGS.velmora, 'unsigned.exe')
                env = dict(self.env)
                for key, value in settings.items():
                    if value is None:
                        env.pop(key, None)
                    else:
                        env[key] = value
                result = run(['bash', os.path.join(ARGS.root, 'tools', 'sign.sh'), program], env=env)
                self.assertEqual(result.returncode, status, result.stderr.decode())
                self.assertIn(message, result.stderr.decode())
                self.assertNotIn(self.password, result.stdout.decode() + result.stderr.decode())
                with open(program, 'rb') as a, open(ARGS.velmora, 'rb') as b:
                    self.assertEqual(a.read(), b.read())


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ('--root', '--velmora', '--stick-check'):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ('root', 'velmora', 'stick_check'):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
