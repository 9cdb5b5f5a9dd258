// End-to-end: the smaller things a clinician notices, in the real window: a
// section opens at its top; no button keeps the browser's grey look; the
// section bar and the header keep still when "Laudo da consulta" is chosen
// or the spelling hint appears.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/page_details.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { guardarCaptura, irParaSecao, janelaParaOsTestes, preencher } from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const PACIENTE = "Dora Alves";

const metrica = (key, label, value, unit) => ({ key, label, value, unit });
const registro = (id, kind, measuredAt, metrics) => ({ id, kind, measuredAt, note: null, source: null, metrics, details: [] });

// Six visit days (a long history page) and two blood tests with two series.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  mkdirSync(join(pacientes, PACIENTE), { recursive: true });
  const registros = [];
  for (const [i, dia] of ["2026-03-10", "2025-12-01", "2025-09-15", "2025-06-02", "2025-03-03", "2024-12-02"].entries()) {
    registros.push(
      registro(`bio-${dia}`, "bioimpedance", `${dia}T10:00:00`, [metrica("peso", "Peso", 70 + i, "kg"), metrica("gordura", "Gordura corporal", 28 + i, "%")]),
      registro(`fita-${dia}`, "tape", `${dia}T10:10:00`, [metrica("cintura", "Cintura", 80 + i, "cm")]),
    );
  }
  for (const [i, dia] of ["2026-03-10", "2025-09-15"].entries())
    registros.push(
      registro(`sangue-${dia}`, "blood", `${dia}T08:00:00`, [
        metrica("sangue_ferritina", "Ferritina", 18 + 14 * i, "ng/mL"),
        metrica("sangue_hemoglobina", "Hemoglobina", 12.1 + i, "g/dL"),
      ]),
    );
  writeFileSync(join(pacientes, PACIENTE, "historico-quorlane.json"), JSON.stringify({ version: 1, records: registros }));
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

// The buttons shown that still look like the browser's own: the look of a
// bare button where no page style reaches (inside a shadow root) compared
// with each button's background and font.
const botoesDoNavegador = (sessao) =>
  sessao.executar(
    `const casa = document.createElement("div");
     document.body.appendChild(casa);
     const nu = document.createElement("button");
     casa.attachShadow({ mode: "open" }).appendChild(nu);
     const padrao = getComputedStyle(nu);
     const [fundo, fonte] = [padrao.backgroundColor, padrao.fontFamily];
     const achados = [...document.querySelectorAll("button")]
       .filter((b) => b.getClientRects().length)
       .filter((b) => { const c = getComputedStyle(b); return c.backgroundColor === fundo || c.fontFamily === fonte; })
       .map((b) => b.textContent.trim());
     casa.remove();
     return achados;`,
  );

// Where the section bar's buttons stand and how tall the header is.
const posicoes = (sessao) =>
  sessao.executar(
    `return {
       cabecalho: document.querySelector(".paciente").getBoundingClientRect().height,
       barra: [...document.querySelectorAll(".secoes > button")].map((b) => [Math.round(b.getBoundingClientRect().top), Math.round(b.getBoundingClientRect().height)]),
       conteudo: Math.round(document.querySelector(".conteudo").getBoundingClientRect().top),
     };`,
  );

describe("detalhes da página", () => {
  const janela = janelaParaOsTestes({ agora: "2026-03-10T15:00:00", preparar: prepararPacientes, paciente: PACIENTE });

  test("uma seção nova abre no topo, não onde a anterior parou", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Histórico");
    assert.ok(await esperar(async () => (await sessao.executar('return document.querySelectorAll("article.registro").length')) === 14, 20000));
    const rolado = await sessao.executar(
      'const c = document.querySelector(".conteudo"); c.scrollTop = c.scrollHeight; return c.scrollTop;',
    );
    assert.ok(rolado > 500, `o histórico devia rolar: ${rolado}`);
    for (const secao of ["Exames de sangue", "Histórico", "Configurações"]) {
      await irParaSecao(sessao, secao);
      assert.equal(await sessao.executar('return document.querySelector(".conteudo").scrollTop'), 0, secao);
      await sessao.executar('const c = document.querySelector(".conteudo"); c.scrollTop = c.scrollHeight; return true');
    }
    await irParaSecao(sessao, "Bioimpedância");
    assert.equal(await sessao.executar('return document.querySelector(".conteudo").scrollTop'), 0);
  });

  test("nenhum botão fica com a cara cinza do navegador, em nenhuma seção", async () => {
    const { sessao } = janela;
    const secoes = await sessao.executar(
      'return [...document.querySelectorAll(".secoes > button .rotulo-da-secao")].map((s) => s.textContent)',
    );
    for (const secao of secoes) {
      await irParaSecao(sessao, secao);
      await new Promise((r) => setTimeout(r, 600));
      assert.deepEqual(await botoesDoNavegador(sessao), [], secao);
    }

    // The settings' buttons outside an action row: "Trocar…" of the folder
    // and the header's "Salvar" once a field is edited.
    await irParaSecao(sessao, "Configurações");
    await preencher(sessao, ".grade-campos input", "Clínica Nova");
    const vistos = await esperar(async () => {
      const t = await sessao.executar('return [...document.querySelectorAll(".painel-cabecalho button")].map((b) => b.textContent)');
      return t.includes("Salvar") && t.includes("Trocar…") ? t : null;
    });
    assert.ok(vistos, "Salvar e Trocar… deviam aparecer");
    assert.deepEqual(await botoesDoNavegador(sessao), []);
    const [salvar, trocar] = await sessao.executar(
      `const b = (t) => getComputedStyle([...document.querySelectorAll(".painel-cabecalho button")].find((x) => x.textContent === t));
       const destaque = getComputedStyle(document.documentElement).getPropertyValue("--destaque").trim();
       return [b("Salvar"), b("Trocar…")].map((c) => [c.backgroundColor, c.borderRadius, c.cursor]);`,
    );
    assert.deepEqual(salvar, ["rgb(122, 62, 107)", "6px", "pointer"]);
    assert.deepEqual(trocar, ["rgb(122, 62, 107)", "6px", "pointer"]);
    await guardarCaptura(sessao, "detalhes-botoes-configuracoes.png");

    // The blood evolution's tabs: the chosen one in the soft accent, the
    // other on the panel's colour.
    await irParaSecao(sessao, "Exames de sangue");
    const abas = await esperar(async () => {
      const a = await sessao.executar(
        `return [...document.querySelectorAll(".abas-medidas button")].map((b) => [b.textContent, b.classList.contains("ativa"), getComputedStyle(b).backgroundColor]);`,
      );
      return a.length === 2 ? a : null;
    }, 20000);
    assert.deepEqual(abas, [
      ["Ferritina", true, "rgb(241, 230, 238)"],
      ["Hemoglobina", false, "rgb(255, 255, 255)"],
    ]);
    await sessao.executar('document.querySelector(".abas-medidas").scrollIntoView(); return true');
    await guardarCaptura(sessao, "detalhes-abas-sangue.png");
  });

  test("a barra de seções e o cabeçalho não pulam", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Bioimpedância");
    const antes = await posicoes(sessao);
    await irParaSecao(sessao, "Laudo da consulta");
    assert.deepEqual(await posicoes(sessao), antes, "ao escolher Laudo da consulta");
    assert.equal(
      await sessao.executar('return document.querySelector(".secoes button.ativa").getBoundingClientRect().height'),
      antes.barra[0][1],
    );
    await guardarCaptura(sessao, "detalhes-barra-laudo.png");

    // The spelling hint: the folder's own spelling differs from the typed one.
    await sessao.executar('document.querySelector(".paciente input").focus(); return true');
    await preencher(sessao, ".paciente input", "dora alves");
    await sessao.teclar("Escape");
    await sessao.executar("document.activeElement.blur(); return true");
    assert.equal(
      await esperar(() => sessao.executar('return document.querySelector(".sugestao-nome")?.textContent ?? null')),
      `Já existe “${PACIENTE}”. Usar esse nome?`,
    );
    assert.deepEqual(await posicoes(sessao), antes, "com a dica do nome");
    // The hint is whole inside the header, and can be clicked.
    const [dica, cabecalho] = await sessao.executar(
      `return [".sugestao-nome", ".paciente"].map((c) => { const r = document.querySelector(c).getBoundingClientRect(); return [r.top, r.bottom]; });`,
    );
    assert.ok(dica[0] >= cabecalho[0] && dica[1] <= cabecalho[1], `${dica} fora de ${cabecalho}`);
    await guardarCaptura(sessao, "detalhes-dica-do-nome.png");
    await sessao.clicarEm(".sugestao-nome");
    assert.equal(await esperar(() => sessao.executar('return document.querySelector(".paciente input").value === arguments[0] || null', [PACIENTE])), true);
    assert.deepEqual(await posicoes(sessao), antes, "depois de usar o nome");
  });
});
