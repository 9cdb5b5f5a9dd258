// End-to-end: numbers as the page writes them, in the real window: a
// history-search hit of a measure reads like the measure under it (comma,
// the measure's decimals), a change that rounds to zero has no minus, and
// the evolution chart of a ferritin that falls from 32 to 18 against the
// laboratory's 15–150 has no axis below zero.
//   QUORLANE_BIN=build/bin/quorlane-tools QUORLANE_ARTEFATOS=build/artefatos \
//     xvfb-run -a node --test ui/e2e/number_formats.test.mjs
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { guardarCaptura, irParaSecao, janelaParaOsTestes, preencher, textoDe, textosDe } from "./section_session.mjs";
import { esperar } from "./webdriver.mjs";

const PACIENTE = "Carla Souza";

const metrica = (key, label, value, unit) => ({ key, label, value, unit });
const registro = (id, kind, measuredAt, metrics, details = []) => ({ id, kind, measuredAt, note: null, source: null, metrics, details });

// Two consultations: the waist-to-hip ratio falls by 0.0003 (it rounds to
// 0,00), the ferritin falls from 32 to 18 ng/mL.
function prepararPacientes(dados) {
  const pacientes = join(dados, "Pacientes");
  mkdirSync(join(pacientes, PACIENTE), { recursive: true });
  const referencia = [{ label: "Ferritina (referência)", value: "15 a 150 ng/mL" }];
  const registros = [
    registro("fita-2", "tape", "2026-03-10T10:00:00", [
      metrica("cintura", "Cintura", 87.5, "cm"),
      metrica("cintura_quadril", "Cintura / quadril", 0.774, ""),
    ]),
    registro("sangue-2", "blood", "2026-03-10T08:00:00", [metrica("sangue_ferritina", "Ferritina", 18, "ng/mL")], referencia),
    registro("fita-1", "tape", "2025-09-15T10:00:00", [
      metrica("cintura", "Cintura", 87.5, "cm"),
      metrica("cintura_quadril", "Cintura / quadril", 0.7743362831858407, ""),
    ]),
    registro("sangue-1", "blood", "2025-09-15T08:00:00", [metrica("sangue_ferritina", "Ferritina", 32, "ng/mL")], referencia),
  ];
  writeFileSync(join(pacientes, PACIENTE, "historico-quorlane.json"), JSON.stringify({ version: 1, records: registros }));
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify({ patientsFolder: pacientes }));
}

describe("números como a página os escreve", () => {
  const janela = janelaParaOsTestes({ agora: "2026-03-10T15:00:00", preparar: prepararPacientes, paciente: PACIENTE });

  test("o achado da busca escreve a medida como o registro: 0,77, não 0.7743362831858407", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Histórico");
    const busca = await sessao.esperarElemento(".linha-busca input", 20000);
    await sessao.digitar(busca, "quadril");
    const achados = await esperar(async () => {
      const t = await textosDe(sessao, "article.registro .achados li");
      return t.length === 2 ? t : null;
    });
    assert.deepEqual(achados, ["Cintura / quadril 0,77", "Cintura / quadril 0,77"]);
    // The same record's measure, below the hit, reads the same.
    const medidas = await textosDe(sessao, "article.registro:last-of-type .medidas li");
    assert.ok(medidas.includes("Cintura / quadril 0,77"), medidas.join(" | "));
    // What the program answers keeps its own number text.
    const doPrograma = (await sessao.invocar("buscar_no_historico", { nome: PACIENTE, termo: "quadril" })).valor;
    assert.deepEqual(doPrograma.map((h) => h.text), ["0.774", "0.7743362831858407"]);
    await guardarCaptura(sessao, "formatos-busca.png");
    await preencher(sessao, ".linha-busca input", "");
  });

  test("uma mudança que arredonda a zero sai 0,00, nunca -0,00", async () => {
    const { sessao } = janela;
    const linha = (css, rotulo) =>
      sessao.executar(
        `const l = [...document.querySelectorAll(arguments[0])].find((tr) => tr.cells[0].textContent === arguments[1]);
         return l ? [...l.cells].map((c) => c.textContent) : null;`,
        [css, rotulo],
      );
    assert.deepEqual(await esperar(() => linha(".escolha-datas ~ table tbody tr", "Cintura / quadril")), [
      "Cintura / quadril",
      "0,77",
      "0,77",
      "0,00 (0,0 %)",
    ]);
    assert.deepEqual(await esperar(() => linha(".abas-medidas ~ table tbody tr", "Cintura / quadril")), [
      "Cintura / quadril",
      "0,77",
      "0,77",
      "0,00 (0,0 %)",
      "2",
    ]);
    assert.ok(!(await textoDe(sessao, ".conteudo")).includes("-0,0"));
    await sessao.executar('document.querySelector(".escolha-datas").scrollIntoView(); return true');
    await guardarCaptura(sessao, "formatos-comparacao.png");
  });

  test("a ferritina que cai de 32 para 18 não tem eixo abaixo de zero", async () => {
    const { sessao } = janela;
    await irParaSecao(sessao, "Exames de sangue");
    const eixo = await esperar(async () => {
      const ok = await sessao.executar(
        'return document.querySelector("svg.grafico")?.getAttribute("aria-label") === "Evolução de Ferritina" && document.querySelector("svg.grafico rect.faixa-de-referencia") !== null',
      );
      return ok ? textosDe(sessao, "svg.grafico text.eixo") : null;
    }, 20000);
    // Three grid values, then the dates and the unit.
    assert.deepEqual(eixo.slice(0, 3), ["0,0", "85,1", "170,3"]);
    assert.ok(eixo.every((t) => !t.startsWith("-")), eixo.join(" | "));
    await sessao.executar('document.querySelector("svg.grafico").scrollIntoView(); return true');
    await guardarCaptura(sessao, "formatos-ferritina.png");
  });
});
