// End-to-end, with a session bus as on every desktop: WebKit then starts,
// before each page process, a D-Bus proxy for it in a bubblewrap sandbox of
// its own, and waits for it. The page's process ends, and the start of the
// next page's proxy is killed the moment it appears (the whole of it): the
// program goes on, the page starts without its proxy, comes back with its
// notice and answers.
//   dbus-run-session -- xvfb-run -a node --test ui/e2e/page_reload.bus.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  conferirAPaginaDeVolta,
  congelarOQueNascer,
  descendentes,
  doIntermediario,
  filhosDiretos,
  matar,
  processoDaJanela,
  vivo,
} from "./page_processes.mjs";
import { janelaParaOsTestes } from "./section_session.mjs";
import { esperar, linhasDoRegistro } from "./webdriver.mjs";

const janela = janelaParaOsTestes({});

test("o intermediário do D-Bus da próxima página morre ao nascer: o programa segue e a página volta", async () => {
  assert.ok(process.env.DBUS_SESSION_BUS_ADDRESS, "sem barramento de sessão: rode sob dbus-run-session");
  const { registro } = janela;
  const programa = processoDaJanela(registro);
  assert.ok(programa, "o processo da janela não foi achado");
  // The page process and its proxy, each in its sandbox.
  const paginaAtual = descendentes(programa).filter((p) => p.exe.endsWith("/WebKitWebProcess"));
  assert.equal(paginaAtual.length, 1, JSON.stringify(descendentes(programa)));
  assert.equal(descendentes(programa).filter((p) => p.exe.endsWith("/xdg-dbus-proxy")).length, 1);

  const antes = filhosDiretos(programa);
  const linhasAntes = linhasDoRegistro(registro).length;
  const novas = () => linhasDoRegistro(registro).slice(linhasAntes);
  process.kill(paginaAtual[0].pid, "SIGKILL");
  const congelados = await congelarOQueNascer(programa, antes);
  assert.ok(congelados.length > 0, "a janela não abriu outro processo");
  assert.ok(congelados.every(doIntermediario), JSON.stringify(congelados));
  matar(congelados);
  assert.ok(await esperar(() => congelados.every((p) => !vivo(p.pid)), 15000), JSON.stringify(congelados));

  const paginaDeVolta = () =>
    descendentes(programa).find((p) => p.exe.endsWith("/WebKitWebProcess") && p.pid !== paginaAtual[0].pid);
  assert.ok(await esperar(paginaDeVolta, 30000), "a página não voltou");
  assert.ok(await esperar(() => novas().includes('aviso_da_janela {"mostrado":false}'), 30000), novas().join("\n"));
  assert.ok(vivo(programa), "o programa terminou com o intermediário da página");
  assert.deepEqual(
    novas().filter((l) => l.startsWith("pagina ")),
    ['pagina {"terminou":"queda"}'],
  );

  await conferirAPaginaDeVolta(programa);
});
