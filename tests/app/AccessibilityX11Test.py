#!/usr/bin/python3
# The real program on the test X server, read through the accessibility bus as a screen
# reader reads it. Run by ctest with the program as the first argument; needs the private
# session bus that test.sh starts (PASTREL_A11Y_BUS) and exits 77 (skipped) without it.
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

SKIP = 77
BUS = os.environ.get("PASTREL_A11Y_BUS")
if not BUS or not os.environ.get("DISPLAY"):
    print("no private accessibility bus or X server (test.sh starts them)")
    sys.exit(SKIP)
# Before pyatspi connects: it finds the accessibility bus through this session bus only.
os.environ["DBUS_SESSION_BUS_ADDRESS"] = BUS
try:
    import pyatspi
except ImportError:
    print("no pyatspi (scripts/install-deps.sh test installs python3-pyatspi)")
    sys.exit(SKIP)

PROGRAM = sys.argv.pop(1)

# The menus as a screen reader reads them (mnemonics without their ampersand).
MENUS = ["形式(C)", "編集(E)", "設定(S)", "ﾍﾙﾌﾟ(H)"]
MENU_ITEMS = {
    "形式(C)": ["テキスト(T)", "ビットマップ(B)", "メタファイル(M)", "表示(H)", "印刷(P)...",
               "プリンタの設定(R)...", "印刷フォントの選択(F)...", "終了(X)"],
    "設定(S)": ["ツールバー(T)", "ステータスバー(S)", "サウンド(W)", "ツールバー(T)...", "サウンド(W)...",
               "フォント(F)...", "その他の設定(O)..."],
}
# The toolbar's buttons: name and hint as the strip shows them.
MEMORY_HINT = " (左:コピー,右:貼り付け,中央:消去)"
BUTTONS = dict(
    [("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾃｷｽﾄ)", "ﾃｷｽﾄを扱います。(左:変更,右:消去)"),
     ("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾋﾞｯﾄﾏｯﾌﾟ)", "ﾋﾞｯﾄﾏｯﾌﾟを扱います。(左:変更,右:消去)"),
     ("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾒﾀﾌｧｲﾙ)", "ﾒﾀﾌｧｲﾙを扱います。(左:変更,右:消去)")]
    + [("No.%d" % n, "No.%d%s" % (n, MEMORY_HINT)) for n in range(1, 10)]
    + [("印刷", "表示されているデータを印刷します。"),
       ("プリンタの設定", "プリンタを設定します(Windowsの他のｱﾌﾟﾘｹｰｼｮﾝにも影響します)。"),
       ("印刷フォントの選択", "印刷する時に使用するフォントを選択します。"),
       ("終了", "作業を中断し、このプログラムを終了します。"),
       ("ツールバー", "表示するツールバーのボタンを変更します。"),
       ("サウンド", "各イベントで鳴らすサウンドを変更します。"),
       ("フォント", "表示するフォントを変更します。"),
       ("その他の設定", "上記以外の設定を変更します。"),
       ("ヘルプ", "オンラインヘルプを表示します。")])


def walk(node, depth=0, limit=12):
    if node is None or depth > limit:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1, limit)


def named(node):
    return [c.name for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


class MainWindowOnTheBus(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="pastrel-a11y.")
        app = os.path.join(cls.root, "app")
        os.makedirs(app)
        built = os.path.dirname(PROGRAM)
        for f in ("pastrel", "tabctl32.ocx", "pastrel-keeper"):
            shutil.copy2(os.path.join(built, f), app)
        os.makedirs(os.path.join(cls.root, "run"), mode=0o700)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   HOME=cls.root, XDG_CONFIG_HOME=os.path.join(cls.root, "config"),
                   XDG_DATA_HOME=os.path.join(cls.root, "data"), XDG_CACHE_HOME=os.path.join(cls.root, "cache"),
                   XDG_RUNTIME_DIR=os.path.join(cls.root, "run"), LANG="C.UTF-8")
        env.pop("LC_ALL", None)
        cls.process = subprocess.Popen([os.path.join(app, "pastrel")], env=env)
        cls.frame = None
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and cls.frame is None:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is None or a.get_process_id() != cls.process.pid:
                    continue
                for f in (a.getChildAtIndex(j) for j in range(a.childCount)):
                    # The main window, once the title window has gone and its menus are built.
                    if f is not None and f.getRole() == pyatspi.ROLE_FRAME and cls.find(f, pyatspi.ROLE_MENU_BAR):
                        cls.frame = f
            time.sleep(0.2)

    @classmethod
    def tearDownClass(cls):
        cls.process.terminate()
        try:
            cls.process.wait(10)
        except subprocess.TimeoutExpired:
            cls.process.kill()
            cls.process.wait()
        shutil.rmtree(cls.root, ignore_errors=True)

    @staticmethod
    def find(node, role):
        return [n for n in walk(node) if n.getRole() == role]

    def setUp(self):
        self.assertIsNotNone(self.frame, "the program's main window is not on the accessibility bus")

    def test_menu_bar_has_the_named_menus_and_their_items(self):
        bars = self.find(self.frame, pyatspi.ROLE_MENU_BAR)
        self.assertEqual(len(bars), 1)
        bar = bars[0]
        self.assertEqual(named(bar), MENUS)
        for i in range(bar.childCount):
            menu = bar.getChildAtIndex(i)
            if menu.name not in MENU_ITEMS:
                continue
            with self.subTest(menu=menu.name):
                popup = menu.getChildAtIndex(0)
                items = [n for n in named(popup) if n]
                self.assertEqual(items, MENU_ITEMS[menu.name])

    def test_status_bar_shows_the_hint_line_and_the_caret_position(self):
        caret = [n for n in walk(self.frame) if n.getRole() == pyatspi.ROLE_LABEL
                 and re.fullmatch(r"\s*1:\s*1", n.name)]
        self.assertEqual(len(caret), 1, "no caret indicator reading 1:1")
        labels = [n for n in named(caret[0].parent)]
        self.assertEqual(len(labels), 2, "the status bar holds the hint line and the caret indicator")

    def test_toolbar_buttons_are_named_push_buttons(self):
        buttons = [n for n in walk(self.frame) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        # The default arrangement: T, B, W and the nine memories, behind the three separators.
        self.assertEqual(len(buttons), 12, "the toolbar strip's shown buttons")
        seen = []
        for b in buttons:
            with self.subTest(button=b.name):
                self.assertIn(b.name, BUTTONS)
                self.assertEqual(b.description, BUTTONS.get(b.name))
                action = b.queryAction()
                self.assertGreater(action.nActions, 0, "not pressable")
            seen.append(b.name)
        self.assertEqual(len(seen), len(set(seen)), "a button is listed twice")
        self.assertIn("No.1", seen)

    def test_text_pane_is_read_only_text(self):
        texts = [n for n in walk(self.frame) if n.getRole() == pyatspi.ROLE_TEXT]
        self.assertEqual(len(texts), 1)
        pane = texts[0]
        self.assertFalse(pane.getState().contains(pyatspi.STATE_EDITABLE))
        text = pane.queryText()
        self.assertEqual(text.characterCount, len(text.getText(0, -1)))
        self.assertGreaterEqual(text.caretOffset, 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
