"""The shipped help: a page for every help context in both languages, the tutorial with its
pictures, and every link and picture inside the pages found."""
import argparse
import html.parser
import os
import re
import sys
import unittest
import urllib.parse

ARGS = None


class Enlaces(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.enlaces = []
        self.titulo = ""
        self.lang = None
        self._en_titulo = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "a" and "href" in a:
            self.enlaces.append(a["href"])
        if tag == "img":
            self.enlaces.append(a.get("src", ""))
        if tag == "html":
            self.lang = a.get("lang")
        self._en_titulo = tag == "title"

    def handle_endtag(self, tag):
        if tag == "title":
            self._en_titulo = False

    def handle_data(self, data):
        if self._en_titulo:
            self.titulo += data


def paginas_de_contexto():
    """The page names the program opens, read from its source."""
    fuente = os.path.join(ARGS.data, os.pardir, "src", "gui", "shell", "ayuda.cpp")
    with open(fuente, encoding="utf-8") as f:
        return sorted(set(re.findall(r'"([a-z_]+\.html)"', f.read())))


class AyudaTest(unittest.TestCase):
    def carpeta(self, idioma):
        return os.path.join(ARGS.data, "ayuda", idioma)

    def test_cada_contexto_tiene_su_pagina_en_ambos_idiomas(self):
        paginas = paginas_de_contexto()
        self.assertGreaterEqual(len(paginas), 17)
        for idioma in ("es", "en"):
            for p in paginas + ["tutor.html"]:
                self.assertTrue(os.path.isfile(os.path.join(self.carpeta(idioma), p)),
                                f"{idioma}/{p} is missing")
        es = sorted(f for f in os.listdir(self.carpeta("es")) if f.endswith(".html"))
        en = sorted(f for f in os.listdir(self.carpeta("en")) if f.endswith(".html"))
        self.assertEqual(es, en)

    def test_cada_enlace_e_imagen_existe(self):
        for idioma in ("es", "en"):
            carpeta = self.carpeta(idioma)
            for nombre in sorted(os.listdir(carpeta)):
                if not nombre.endswith(".html"):
                    continue
                with open(os.path.join(carpeta, nombre), encoding="utf-8") as f:
                    texto = f.read()
                p = Enlaces()
                p.feed(texto)
                self.assertEqual(p.lang, idioma, f"{idioma}/{nombre}: lang")
                self.assertTrue(p.titulo.strip(), f"{idioma}/{nombre}: no title")
                self.assertGreater(len(re.sub(r"<[^>]+>", "", texto)), 300, f"{idioma}/{nombre}: too short")
                for enlace in p.enlaces:
                    self.assertTrue(enlace, f"{idioma}/{nombre}: empty link")
                    partes = urllib.parse.urlparse(enlace)
                    self.assertEqual(partes.scheme, "", f"{idioma}/{nombre}: outside link {enlace}")
                    if not partes.path:
                        continue
                    destino = os.path.normpath(os.path.join(carpeta, partes.path))
                    self.assertTrue(os.path.isfile(destino), f"{idioma}/{nombre}: {enlace} not found")

    def test_el_tutorial_tiene_imagenes_del_programa(self):
        for idioma in ("es", "en"):
            with open(os.path.join(self.carpeta(idioma), "tutor.html"), encoding="utf-8") as f:
                p = Enlaces()
                p.feed(f.read())
            imagenes = [e for e in p.enlaces if e.endswith(".png")]
            self.assertGreaterEqual(len(imagenes), 6)
            for i in imagenes:
                with open(os.path.join(self.carpeta(idioma), i), "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_cada_pagina_de_un_idioma_es_de_ese_idioma(self):
        espanol = re.compile(r"\b(el|los|las|del|para|con|que)\b")
        ingles = re.compile(r"\b(the|with|and|for|which)\b")
        for idioma, otro in (("es", ingles), ("en", espanol)):
            carpeta = self.carpeta(idioma)
            for nombre in os.listdir(carpeta):
                if nombre.endswith(".html"):
                    with open(os.path.join(carpeta, nombre), encoding="utf-8") as f:
                        texto = re.sub(r"<[^>]+>|\"[^\"]*\"", " ", f.read())
                    palabras = otro.findall(texto)
                    self.assertLessEqual(len(palabras), 2, f"{idioma}/{nombre}: {palabras[:5]}")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--bishop")
    parser.add_argument("--janbu")
    parser.add_argument("--fixtures")
    parser.add_argument("--data")
    ARGS, resto = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + resto)
