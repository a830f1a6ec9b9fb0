#!/usr/bin/env python3
"""Reads the report that the test kit's runner wrote (report.txt) as a
tester would send it back, and fails unless it is complete:
  - UTF-8 with its mark and CR LF line ends (what Notepad reads from XP on);
  - the machine's facts are there and are the prefix's (version, bitness,
    code pages, DPI; --facts names a file of KEY=VALUE lines of the prefix);
  - every test that test-kit.txt names has a line, and passed or was
    skipped; every skipped case gives a reason;
  - the tests named by --crashed and --timed-out are reported as crashed and
    timed out, and every test after them in name order ran as well;
  - the summary line counts the tests' lines.

Usage: read-test-report.py --kit FOLDER --facts FILE [--crashed NAME] [--timed-out NAME]
"""
import argparse
import os
import re
import sys


def problems_of(kit, facts, crashed, timed_out):
    problems = []
    with open(os.path.join(kit, 'report.txt'), 'rb') as f:
        raw = f.read()
    if not raw.startswith(b'\xef\xbb\xbf'):
        problems.append('the report does not start with the UTF-8 mark')
    if b'\n' in raw.replace(b'\r\n', b''):
        problems.append('the report has a line end that is not CR LF')
    text = raw[3:].decode('utf-8')
    lines = text.split('\r\n')

    def fact(name):
        for line in lines:
            if line.startswith(name + ': '):
                return line[len(name) + 2:]
        problems.append('the report has no "%s:" line' % name)
        return ''

    version = fact('Windows version')
    # A prefix set to play another Windows (HKCU\Software\Wine, Version)
    # reports that one's major and minor version, not the registry's.
    plays = {'win11': '10.0', 'win10': '10.0', 'win81': '6.3', 'win8': '6.2', 'win7': '6.1', 'win2008r2': '6.1',
             'vista': '6.0', 'win2003': '5.2', 'winxp64': '5.2', 'winxp': '5.1'}
    if facts.get('plays'):
        want = plays.get(facts['plays'].lower(), '?') + ' build '
    else:
        want = '%d.%d build %s ' % (int(facts.get('major') or '0', 0), int(facts.get('minor') or '0', 0),
                                    facts.get('build'))
    if not version.startswith(want):
        problems.append('the report says Windows %s, the prefix %s' % (version, want.strip()))
    if not fact('Platform').startswith('Wine '):
        problems.append('the report does not say that it ran under Wine')
    if not fact('Edition'):
        problems.append('the report names no edition')
    bitness = fact('Bitness')
    if bitness.startswith('64-bit') != (facts.get('arch') == 'win64'):
        problems.append('the report says "%s" in a %s prefix' % (bitness, facts.get('arch')))
    code_pages = fact('Code pages')
    if code_pages != 'ANSI %s, OEM %s' % (facts.get('acp'), facts.get('oemcp')):
        problems.append('the report says code pages "%s", the prefix ANSI %s, OEM %s' %
                        (code_pages, facts.get('acp'), facts.get('oemcp')))
    dpi = fact('DPI')
    want_dpi = facts.get('dpi') or '96'
    want_dpi = str(int(want_dpi, 16) if want_dpi.startswith('0x') else int(want_dpi))
    if not dpi.startswith(want_dpi + ' '):
        problems.append('the report says DPI "%s", the prefix %s' % (dpi, want_dpi))

    with open(os.path.join(kit, 'test-kit.txt'), encoding='utf-8') as f:
        listed = [t.strip() for t in f if t.strip()]
    results = {}
    order = []
    for line in lines:
        m = re.match(r'^(test_[A-Za-z0-9_]+\.exe): (passed|failed|crashed|timed out|skipped)\b', line)
        if m:
            results[m.group(1)] = m.group(2)
            order.append(m.group(1))
        if line.strip().startswith('skipped ') and line.endswith('(no reason given)'):
            problems.append('a case was skipped without a reason: %s' % line.strip())
    for test in listed:
        if test not in results:
            problems.append('%s of the kit has no result in the report' % test)
        elif results[test] not in ('passed', 'skipped'):
            problems.append('%s %s' % (test, results[test]))
    for name, want in ((crashed, 'crashed'), (timed_out, 'timed out')):
        if name and results.get(name) != want:
            problems.append('%s should be reported as %s, not as %s' % (name, want, results.get(name, 'missing')))
    # The tests after the crash and the hang ran too: each has its line.
    expected = sorted(listed + [n for n in (crashed, timed_out) if n])
    if sorted(order) != expected:
        problems.append('the report lists %s, the kit holds %s' % (' '.join(sorted(order)), ' '.join(expected)))
    counts = {'passed': 0, 'failed': 0, 'skipped': 0}
    for result in results.values():
        counts['failed' if result in ('failed', 'crashed', 'timed out') else result] += 1
    summary = '%(passed)d passed, %(failed)d failed, %(skipped)d skipped' % counts
    closing = [line for line in lines if line][-1:]
    if closing != [summary]:
        problems.append('the closing line is "%s", not "%s"' % (closing[0] if closing else '', summary))
    return problems


def main():
    parser = argparse.ArgumentParser(description='Checks a test kit report.')
    parser.add_argument('--kit', required=True)
    parser.add_argument('--facts', required=True)
    parser.add_argument('--crashed')
    parser.add_argument('--timed-out')
    args = parser.parse_args()
    facts = {}
    with open(args.facts, encoding='utf-8') as f:
        for line in f:
            key, _, value = line.strip().partition('=')
            facts[key] = value
    problems = problems_of(args.kit, facts, args.crashed, args.timed_out)
    for problem in problems:
        print('read-test-report: %s' % problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
