#!/usr/bin/env python3
"""scripts/check-noexcept over a tree of one source: a COM-style interface
whose noexcept methods an implementation overrides with the body each case
gives."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK, QUERY = sys.argv[1], sys.argv[2]

HEADER = '''#include <vector>
int MayThrow(int);
int CannotThrow(int) noexcept;
template <typename Body> int Guard(Body&& body) noexcept { try { return body(); } catch (...) { return -1; } }
struct IThing { virtual int Run(std::vector<int>& v) noexcept = 0; virtual ~IThing() = default; };
'''

# (case, the override's definition, the file it lies in, whether the check must fail)
CASES = [
    ('a body that may throw and catches nowhere', 'int Run(std::vector<int>& v) noexcept override { v.push_back(1); return 0; }',
     'src/thing.cpp', True),
    ('a call to a function not declared noexcept', 'int Run(std::vector<int>&) noexcept override { return MayThrow(1); }',
     'src/thing.cpp', True),
    ('a try block that catches only some exceptions',
     'int Run(std::vector<int>&) noexcept override { try { return MayThrow(1); } catch (int) { return 0; } }',
     'src/thing.cpp', True),
    ('a throw', 'int Run(std::vector<int>&) noexcept override { throw 1; }', 'src/thing.cpp', True),
    ('a function-try-block', 'int Run(std::vector<int>& v) noexcept override try { v.push_back(1); return 0; } '
     'catch (...) { return 1; }', 'src/thing.cpp', False),
    ('what may throw runs in a guarded lambda',
     'int Run(std::vector<int>& v) noexcept override { return Guard([&] { v.push_back(1); return 0; }); }',
     'src/thing.cpp', False),
    ('only noexcept calls', 'int Run(std::vector<int>&) noexcept override { return CannotThrow(1); }', 'src/thing.cpp',
     False),
    ('a test source is left out', 'int Run(std::vector<int>& v) noexcept override { v.push_back(1); return 0; }',
     'tests/thing.cpp', False),
]


class NoexceptCheck(unittest.TestCase):
    def test_cases(self):
        for name, body, source, fails in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tree:
                os.makedirs(os.path.join(tree, 'scripts'))
                shutil.copy(CHECK, os.path.join(tree, 'scripts', 'check-noexcept'))
                shutil.copy(QUERY, os.path.join(tree, 'scripts', 'noexcept-bodies.query'))
                path = os.path.join(tree, source)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, 'w') as file:
                    file.write(HEADER + 'struct Thing final : IThing {\n  ' + body + '\n};\n')
                os.makedirs(os.path.join(tree, 'build'))
                with open(os.path.join(tree, 'build', 'compile_commands.json'), 'w') as file:
                    json.dump([{'directory': tree, 'file': path,
                                'command': f'c++ -std=c++20 -c {path} -o /dev/null'}], file)
                run = subprocess.run([os.path.join(tree, 'scripts', 'check-noexcept'), 'build'], cwd=tree,
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode != 0, fails, run.stderr)
                if fails:
                    self.assertIn(f'{source}:', run.stderr)
                    self.assertIn('noexcept method may let an exception out', run.stderr)

    def test_a_query_that_does_not_parse_fails(self):
        with tempfile.TemporaryDirectory() as tree:
            os.makedirs(os.path.join(tree, 'scripts'))
            os.makedirs(os.path.join(tree, 'src'))
            os.makedirs(os.path.join(tree, 'build'))
            shutil.copy(CHECK, os.path.join(tree, 'scripts', 'check-noexcept'))
            with open(os.path.join(tree, 'scripts', 'noexcept-bodies.query'), 'w') as file:
                file.write('set output diag\nmatch cxxMethodDecl(isOverride()\n  .bind("root"))\n')
            path = os.path.join(tree, 'src', 'thing.cpp')
            with open(path, 'w') as file:
                file.write(HEADER)
            with open(os.path.join(tree, 'build', 'compile_commands.json'), 'w') as file:
                json.dump([{'directory': tree, 'file': path, 'command': f'c++ -std=c++20 -c {path} -o /dev/null'}], file)
            run = subprocess.run([os.path.join(tree, 'scripts', 'check-noexcept'), 'build'], cwd=tree,
                                 capture_output=True, text=True)
            self.assertNotEqual(run.returncode, 0, run.stderr)
            self.assertIn('clang-query failed', run.stderr)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
