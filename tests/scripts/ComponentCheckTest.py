#!/usr/bin/env python3
"""scripts/check-components over a small CMake tree: a header-only contract
with a library beside it, two components where one links the other privately, one that links nothing, a test
library, and the include, link or cycle list each case adds."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK, GENERATOR = sys.argv[1], sys.argv[2]

TREE = {
    'CMakeLists.txt': 'cmake_minimum_required(VERSION 3.25)\nproject(Fixture CXX)\n'
                      'foreach(folder contract low high side tests)\n  add_subdirectory(${folder})\nendforeach()\n',
    'contract/CMakeLists.txt': 'add_library(contract INTERFACE api.h)\nadd_library(helper STATIC helper.cpp)\n',
    'contract/api.h': '#pragma once\n',
    'contract/helper.cpp': '',
    'low/CMakeLists.txt': 'add_library(low STATIC low.cpp)\ntarget_include_directories(low PUBLIC ${CMAKE_SOURCE_DIR})\n',
    'low/low.h': '#pragma once\n',
    'low/low.cpp': '#include "low/low.h"\n',
    'low/side/side.h': '#pragma once\n',
    'high/CMakeLists.txt': 'add_library(high STATIC high.cpp)\ntarget_link_libraries(high PRIVATE low contract)\n',
    'high/high.h': '#pragma once\n',
    'high/high.cpp': '#include "high.h"\n#include "contract/api.h"\n#include "low/low.h"\n',
    'side/CMakeLists.txt': 'add_library(side STATIC side.cpp)\ntarget_include_directories(side PRIVATE ${CMAKE_SOURCE_DIR})\n'
                           'target_link_libraries(side PRIVATE helper)\n',
    'side/side.h': '#pragma once\n',
    'side/side.cpp': '#include "side/side.h"\n',
    'tests/CMakeLists.txt': 'add_library(lowtest STATIC lowTest.cpp)\n'
                            'target_include_directories(lowtest PRIVATE ${CMAKE_SOURCE_DIR})\n',
    'tests/lowTest.cpp': '',
    'scripts/component-cycles.txt': '',
}

CYCLE = {'low/low.h': '#include "high/high.h"\n'}

# (what the tree has, what it adds to files, what the check must say; none: pass)
CASES = [
    ('the tree as it is', {}, None),
    ('a source includes a component its target does not link', {'side/side.cpp': '#include "low/low.h"\n'},
     'side/side.cpp includes "low/low.h" of low, but no target of it (low) is on its link path'),
    ('a header includes a component its folder\'s target does not link', {'high/high.h': '#include "side/side.h"\n'},
     'high/high.h includes "side/side.h" of side, but no target of it (side) is on its link path'),
    ('a library\'s header includes a component the library links privately, which its users do not get',
     {'high/high.h': '#include "low/low.h"\n'},
     'high/high.h includes "low/low.h" of low, but no target of it (low) is on its link path (its users\' path: '
     'PUBLIC and INTERFACE links)'),
    ('... and passes it on to them', {'high/high.h': '#include "low/low.h"\n',
                                      'high/CMakeLists.txt': 'target_link_libraries(high INTERFACE low)\n'}, None),
    ('a name found in the file\'s own folder first is its own', {'low/low.cpp': '#include "side/side.h"\n'}, None),
    ('a source includes a contract beside the library it links', {'side/side.cpp': '#include "contract/api.h"\n'},
     'side/side.cpp includes "contract/api.h" of contract, but no target of it (contract) is on its link path'),
    ('a test includes a component its program does not link', {'tests/lowTest.cpp': '#include "high/high.h"\n'}, None),
    ('a source includes a component that a library it links links privately',
     {'side/CMakeLists.txt': 'target_link_libraries(side PRIVATE high)\n', 'side/side.cpp': '#include "low/low.h"\n'},
     'side/side.cpp includes "low/low.h" of low, but no target of it (low) is on its link path'),
    ('... and links publicly', {'high/CMakeLists.txt': 'target_link_libraries(high PUBLIC low)\n',
                               'side/CMakeLists.txt': 'target_link_libraries(side PRIVATE high)\n',
                               'side/side.cpp': '#include "low/low.h"\n'}, None),
    ('... through an interface target', {'contract/CMakeLists.txt': 'target_link_libraries(contract INTERFACE low)\n',
                                         'side/CMakeLists.txt': 'target_link_libraries(side PRIVATE contract)\n',
                                         'side/side.cpp': '#include "low/low.h"\n'}, None),
    ('two components include each other', CYCLE, 'cycle of components: high low\n    high/high.cpp includes "low/low.h"\n'
                                                  '    low/low.h includes "high/high.h"'),
    ('the two are listed with a reason', dict(CYCLE, **{'scripts/component-cycles.txt': 'high low: a reason\n'}), None),
    ('a listed cycle grows', dict(CYCLE, **{'scripts/component-cycles.txt': 'high low: a reason\n',
                                            'side/side.h': '#include "low/low.h"\n',
                                            'high/high.cpp': '#include "side/side.h"\n'}),
     'lists high low, which is now part of a larger cycle'),
    ('a listed cycle is gone', {'scripts/component-cycles.txt': 'high low: a reason\n'},
     'scripts/component-cycles.txt:1 lists high low, which is no longer a cycle: take the line out'),
    ('a cycle listed without its reason', dict(CYCLE, **{'scripts/component-cycles.txt': 'high low\n'}),
     'scripts/component-cycles.txt:1: a cycle names two components or more, then ": " and its reason'),
]


class ComponentCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='component-check-')
        cls.source = os.path.join(cls.folder, 'source')
        cls.build = os.path.join(cls.folder, 'build')
        for name, text in TREE.items():
            os.makedirs(os.path.dirname(os.path.join(cls.source, name)), exist_ok=True)
            with open(os.path.join(cls.source, name), 'w') as f:
                f.write(text)
        # The check asks CMake for its reply and configures again itself.
        subprocess.run(['cmake', '-S', cls.source, '-B', cls.build, '-G', GENERATOR], check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def check(self, added):
        for name, text in added.items():
            with open(os.path.join(self.source, name), 'a') as f:
                f.write(text)
        try:
            return subprocess.run([CHECK, self.build], capture_output=True, text=True)
        finally:
            for name in added:
                with open(os.path.join(self.source, name), 'w') as f:
                    f.write(TREE[name])

    def test_cases(self):
        for case, added, message in CASES:
            with self.subTest(case):
                result = self.check(added)
                if message is None:
                    self.assertEqual((result.returncode, result.stderr), (0, ''))
                else:
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(message, result.stderr)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
