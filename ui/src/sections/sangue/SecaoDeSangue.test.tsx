import { act, fireEvent, render, screen } from "@testing-library/react";
import { expect, test } from "vitest";

import { ContextoDoPacienteAceito } from "../../kit/accepted_patient";
import { hojeLocal } from "../../kit/dates";
import { adiada, instalarJanelaFalsa, type Responder } from "../../test_support/fake_window";
import { fixarHoje, perguntaAberta, responderPergunta } from "../../test_support/question";
import { PACIENTE_MUDOU_DURANTE_A_LEITURA, SecaoDeSangue } from "./SecaoDeSangue";

const LEITURA = {
  results: [
    { key: "hemoglobina", label: "Hemoglobina", value: 11.2, unit: "g/dL", reference: "12,0 a 16,0" },
    { key: "ferritina", label: "Ferritina", value: 142, unit: "ng/mL", reference: null },
    { key: "tsh", label: "TSH", value: 0.85, unit: "µUI/mL", reference: "0,40 a 4,00" },
  ],
  collectedAt: null,
  laboratory: null,
  warnings: ["Glicose: convertido de mmol/L para mg/dL."],
  model: "llama3",
  files: ["laudo.pdf"],
  fromText: true,
  sentCharacters: 1234,
};

// Rates a value against "low a high".
const conferir: Responder = ({ itens }) =>
  (itens as [number, string][]).map(([v, ref]) => {
    const m = /^([\d,]+) a ([\d,]+)$/.exec(ref);
    if (!m) return null;
    const [baixo, alto] = [m[1], m[2]].map((t) => Number(t.replace(",", ".")));
    return v < baixo ? "below" : v > alto ? "above" : "within";
  });

const registro = (measuredAt: string, valor: number, unidade: string, ref?: string) => ({
  kind: "blood",
  measuredAt,
  metrics: [{ key: "sangue_glicose", label: "Glicose", value: valor, unit: unidade }],
  details: ref ? [{ label: "Glicose (referência)", value: ref }] : [],
});

function janela(extra: Record<string, Responder> = {}) {
  return instalarJanelaFalsa({
    ia_configurada: () => true,
    ler_historico: () => ({ records: [] }),
    sangue_vencido: () => null,
    evolucao: () => [],
    conferir_referencias: conferir,
    faixa_de_referencia: () => ({ low: 70, high: 99 }),
    ...extra,
  });
}

test("a leitura: marcas de faixa, o dia de hoje sem data no laudo, e guardar às 08:00", async () => {
  const { chamadas } = janela({
    "plugin:dialog|open": () => ["/l/laudo.pdf"],
    ler_exame_de_sangue: () => LEITURA,
    guardar_sangue: (a) => (a.conferir ? { replaces: [] } : { records: [] }),
  });
  render(<SecaoDeSangue sexo={null} nome="Ana" />);
  await act(async () => fireEvent.click(screen.getByText("Ler laudo com IA (PDF ou foto)…")));
  expect(chamadas.find((c) => c.nome === "plugin:dialog|open")?.argumentos).toMatchObject({
    title: "PDF do laudo de laboratório",
    filters: [{ name: "Laudo", extensions: ["pdf", "jpg", "jpeg", "png", "heic", "heif", "webp", "tif", "tiff"] }],
  });
  expect(screen.getByText("3 resultados — confira com o laudo antes de guardar.")).toBeTruthy();
  expect(screen.getByText("laudo.pdf · llama3 · 1.234 caracteres enviados, sem imagem")).toBeTruthy();
  const linhas = [...document.querySelectorAll(".segmentos tbody tr")];
  expect(linhas.map((tr) => [tr.className, ...[...tr.querySelectorAll("td")].map((td) => td.textContent)])).toEqual([
    ["sugere", "Hemoglobina", "11,2 g/dL ↓ abaixo", "12,0 a 16,0"],
    ["", "Ferritina", "142 ng/mL", "—"],
    ["", "TSH", "0,85 µUI/mL", "0,40 a 4,00"],
  ]);
  const data = screen.getByLabelText("Data da coleta") as HTMLInputElement;
  expect(data.value).toBe(hojeLocal());

  await act(async () => fireEvent.change(data, { target: { value: "" } }));
  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  // First what the store would replace, then the store.
  const pedido = { nome: "Ana", resultados: LEITURA.results, data: `${hojeLocal()}T08:00:00` };
  expect(chamadas.filter((c) => c.nome === "guardar_sangue").map((c) => c.argumentos)).toEqual([
    { ...pedido, conferir: true },
    pedido,
  ]);
  // Stored: the reading and its notice go, no confirmation shows.
  expect(document.querySelector(".segmentos")).toBeNull();
  expect(screen.queryByText(/resultados — confira/)).toBeNull();
  expect(screen.queryByText("Guardar no histórico")).toBeNull();
});

test("a leitura é conferida pelo sexo escolhido no topo, já; um texto e um limite aparecem como escritos, com a sua marca", async () => {
  const adiadas: ReturnType<typeof adiada<(string | null)[]>>[] = [];
  const { chamadas } = janela({
    "plugin:dialog|open": () => ["/l/laudo.pdf"],
    ler_exame_de_sangue: () => ({
      ...LEITURA,
      results: [
        { key: "hemoglobina", label: "Hemoglobina", value: 12.4, unit: "g/dL", reference: "Homens: 13,5 a 17,5 / Mulheres: 12,0 a 15,5", text: null, qualifier: null },
        { key: "", label: "Urina - Hemoglobina", value: null, unit: "", reference: "Negativo", text: "+/4+", qualifier: null },
        { key: "pcr", label: "PCR", value: 2, unit: "mg/L", reference: "2,0 a 25,0", text: null, qualifier: "<" },
      ],
    }),
    // Each sex's answer comes when the test says.
    conferir_referencias: () => {
      const d = adiada<(string | null)[]>();
      adiadas.push(d);
      return d.promessa;
    },
  });
  const { rerender } = render(<SecaoDeSangue sexo={null} nome="Ana" />);
  await act(async () => fireEvent.click(screen.getByText("Ler laudo com IA (PDF ou foto)…")));
  const valores = () => [...document.querySelectorAll(".segmentos tbody tr")].map((tr) => tr.querySelectorAll("td")[1].textContent);
  await act(async () => adiadas.at(-1)!.resolver(["sexo", "above", "below"]));
  expect(valores()).toEqual(["12,4 g/dL", "+/4+ ↑ acima", "< 2 mg/L ↓ abaixo"]);
  // The hemoglobin waits for her sex: the page says so.
  expect([...document.querySelectorAll(".painel p.nota")].map((p) => p.textContent)).toContain(
    "Sexo do paciente não escolhido: referência que o laboratório dá por sexo só ganha marca quando o valor fica do mesmo lado nas faixas dos dois sexos. Escolha Feminino ou Masculino no topo.",
  );
  // The text goes as written, keyed by its label; the bound with its mark and unit.
  const pedido = chamadas.filter((c) => c.nome === "conferir_referencias").at(-1)!.argumentos;
  expect(pedido).toEqual({
    itens: [
      [12.4, "Homens: 13,5 a 17,5 / Mulheres: 12,0 a 15,5", "g/dL", null, "sangue_hemoglobina"],
      ["+/4+", "Negativo", "", null, "sangue_Urina - Hemoglobina"],
      [2, "2,0 a 25,0", "mg/L", "<", "sangue_pcr"],
    ],
    sexo: null,
    marcarSexo: true,
  });

  rerender(<SecaoDeSangue sexo="male" nome="Ana" />);
  await act(async () => {});
  // Until the answer for him comes, no rating of another sex shows.
  expect(valores()).toEqual(["12,4 g/dL", "+/4+", "< 2 mg/L"]);
  await act(async () => adiadas.at(-1)!.resolver(["below", "above", "below"]));
  expect(valores()).toEqual(["12,4 g/dL ↓ abaixo", "+/4+ ↑ acima", "< 2 mg/L ↓ abaixo"]);
  rerender(<SecaoDeSangue sexo="female" nome="Ana" />);
  await act(async () => adiadas.at(-1)!.resolver(["within", "above", "below"]));
  expect(chamadas.filter((c) => c.nome === "conferir_referencias").at(-1)!.argumentos.sexo).toBe("female");
  expect(valores()).toEqual(["12,4 g/dL", "+/4+ ↑ acima", "< 2 mg/L ↓ abaixo"]);
});

test("a coleta guardada entra no acompanhamento sem trocar de paciente", async () => {
  const guardados: ReturnType<typeof registro>[] = [registro("2025-01-05T08:00:00", 90, "mg/dL")];
  janela({
    ler_historico: () => ({ records: [...guardados] }),
    "plugin:dialog|open": () => ["/l/laudo.pdf"],
    ler_exame_de_sangue: () => ({ ...LEITURA, collectedAt: "2025-03-05" }),
    guardar_sangue: (a) => {
      if (a.conferir) return { replaces: [] };
      guardados.push(registro("2025-03-05T08:00:00", 95, "mg/dL"));
      return { records: guardados };
    },
  });
  render(<SecaoDeSangue sexo={null} nome="Ana" />);
  await act(async () => {});
  const dias = () => [...document.querySelectorAll(".acompanhamento th")].map((th) => th.textContent);
  expect(dias()).toEqual(["Exame", "05/01/2025"]);
  await act(async () => fireEvent.click(screen.getByText("Ler laudo com IA (PDF ou foto)…")));
  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  expect(dias()).toEqual(["Exame", "05/01/2025", "05/03/2025"]);
});

test("acompanhamento: uma coluna por coleta, seta fora da faixa, outra unidade numa linha à parte; a planilha revelada", async () => {
  const { chamadas } = janela({
    ler_historico: () => ({
      records: [
        registro("2025-03-05T08:00:00", 5, "mmol/L", "3,9 a 5,5"),
        registro("2025-01-05T08:00:00", 120, "mg/dL", "70 a 99"),
        registro("2025-01-05T16:00:00", 80, "mg/dL", "70 a 99"),
      ],
    }),
    sangue_vencido: () => ({ note: "Exame de sangue vencido." }),
    evolucao: () => [
      { key: "sangue_glicose", label: "Glicose", unit: "mg/dL", points: [{ at: "2025-01-05T08:00:00", value: 120 }, { at: "2025-03-05T08:00:00", value: 90 }] },
      { key: "sangue_tsh", label: "TSH", unit: "", points: [{ at: "2025-01-05T08:00:00", value: 2 }] },
    ],
    salvar_planilha_de_sangue: () => "/p/Ana/Exames de sangue.csv",
    "plugin:opener|reveal_item_in_dir": () => null,
  });
  render(<SecaoDeSangue sexo="female" nome="Ana" />);
  await act(async () => {});
  expect(document.querySelector(".colunas-empilhadas > ul.avisos")?.textContent).toBe(
    "Exame de sangue vencido. Pedir coleta nova nesta consulta deixa a próxima comparação em dia.",
  );
  const tabela = document.querySelector(".acompanhamento")!;
  // The day's two collections are two columns, headed with their times.
  expect([...tabela.querySelectorAll("th")].map((th) => th.textContent)).toEqual([
    "Exame",
    "05/01/2025 08:00",
    "05/01/2025 16:00",
    "05/03/2025",
  ]);
  const celulas = [...tabela.querySelectorAll("tbody td")];
  expect(celulas.map((td) => [td.textContent, td.className, td.getAttribute("title")])).toEqual([
    ["Glicose (mg/dL)", "", null],
    ["120 ↑", "num fora-da-faixa", "Referência: 70 a 99"],
    ["80", "num", "Referência: 70 a 99"],
    ["—", "num", null],
    ["Glicose (mmol/L)", "", null],
    ["—", "num", null],
    ["—", "num", null],
    ["5", "num", "Referência: 3,9 a 5,5"],
  ]);
  expect(chamadas.filter((c) => c.nome === "conferir_referencias").at(-1)?.argumentos).toEqual({
    itens: [
      [120, "70 a 99", "mg/dL", null, "sangue_glicose"],
      [80, "70 a 99", "mg/dL", null, "sangue_glicose"],
      [5, "3,9 a 5,5", "mmol/L", null, "sangue_glicose"],
    ],
    sexo: "female",
    marcarSexo: true,
  });
  // Only the series with two points is offered, with the band last printed
  // in its own unit.
  expect([...document.querySelectorAll(".abas-medidas button")].map((b) => [b.textContent, b.className])).toEqual([
    ["Glicose", "ativa"],
  ]);
  expect(document.querySelector(".faixa-de-referencia")).toBeTruthy();
  expect(chamadas.filter((c) => c.nome === "faixa_de_referencia").at(-1)?.argumentos).toEqual({
    texto: "70 a 99",
    sexo: "female",
    unidade: "mg/dL",
    chave: "sangue_glicose",
    valor: 90,
  });
  expect(screen.getByText(/^Faixa de referência do último laudo \(70 a 99\) desenhada ao fundo\./)).toBeTruthy();

  await act(async () => fireEvent.click(screen.getByText("Salvar planilha na pasta")));
  expect(chamadas.at(-1)).toEqual({
    nome: "plugin:opener|reveal_item_in_dir",
    argumentos: { paths: ["/p/Ana/Exames de sangue.csv"] },
  });
  expect(screen.getByText("Planilha salva em /p/Ana/Exames de sangue.csv")).toBeTruthy();
});

test("nome em branco pede o nome; a falha da planilha aparece no painel", async () => {
  janela({
    ler_historico: () => ({ records: [registro("2025-01-05T08:00:00", 90, "mg/dL")] }),
    salvar_planilha_de_sangue: () => {
      throw "não há exame de sangue guardado para este paciente";
    },
  });
  const { rerender } = render(<SecaoDeSangue sexo={null} nome="  " />);
  await act(async () => {});
  expect(document.querySelector(".pendente")?.textContent).toBe("Digite o nome do paciente no topo da janela.");
  rerender(<SecaoDeSangue sexo={null} nome="Ana" />);
  await act(async () => {});
  expect(document.querySelector(".pendente")).toBeNull();
  expect(document.querySelector(".abas-medidas")).toBeNull();
  await act(async () => fireEvent.click(screen.getByText("Salvar planilha na pasta")));
  expect(document.querySelector(".painel.largo .avisos")?.textContent).toBe(
    "não há exame de sangue guardado para este paciente",
  );
});

// The section under the shell's change-of-patient guard.
function sobAGuarda(
  nome: string,
  aceito: { identidade: number; aceito: string; confirmar?: () => Promise<string | null> },
) {
  return (
    <ContextoDoPacienteAceito.Provider value={aceito}>
      <SecaoDeSangue sexo={null} nome={nome} />
    </ContextoDoPacienteAceito.Provider>
  );
}

test("a leitura é do paciente para quem foi lida: guarda só para o nome que a guarda confirmar; outro paciente durante a leitura a descarta", async () => {
  const leitura = adiada<unknown>();
  const { chamadas } = janela({
    "plugin:dialog|open": () => ["/l/laudo.pdf"],
    ler_exame_de_sangue: () => leitura.promessa,
    guardar_sangue: (a) => (a.conferir ? { replaces: [] } : { records: [] }),
  });
  const maria = { identidade: 0, aceito: "Maria Souza" };
  const tela = render(sobAGuarda("Maria Souza", maria));
  await act(async () => fireEvent.click(screen.getByText("Ler laudo com IA (PDF ou foto)…")));
  await act(async () => leitura.resolver(LEITURA));
  expect(document.querySelectorAll(".segmentos tbody tr").length).toBe(3);

  // "Sonia Ribeiro" typed, and the guard's question answered otherwise than
  // "Manter": nothing is stored for anyone.
  const perguntas: string[] = [];
  const semManter = async () => {
    perguntas.push("Sonia Ribeiro");
    return null;
  };
  tela.rerender(sobAGuarda("Sonia Ribeiro", { ...maria, confirmar: semManter }));
  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  expect(perguntas).toEqual(["Sonia Ribeiro"]);
  expect(chamadas.filter((c) => c.nome === "guardar_sangue")).toEqual([]);

  // "Manter": the same person under the corrected name.
  tela.rerender(sobAGuarda("Maria Souza Lima", { identidade: 0, aceito: "Maria Souza Lima" }));
  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  expect(chamadas.filter((c) => c.nome === "guardar_sangue" && !c.argumentos.conferir).map((c) => c.argumentos.nome)).toEqual([
    "Maria Souza Lima",
  ]);

  // A reading asked for one patient that arrives after another was accepted.
  const outra = adiada<unknown>();
  const { chamadas: depois } = janela({
    "plugin:dialog|open": () => ["/l/laudo.pdf"],
    ler_exame_de_sangue: () => outra.promessa,
    guardar_sangue: (a) => (a.conferir ? { replaces: [] } : { records: [] }),
  });
  tela.rerender(sobAGuarda("Maria Souza Lima", { identidade: 0, aceito: "Maria Souza Lima" }));
  await act(async () => fireEvent.click(screen.getByText("Ler laudo com IA (PDF ou foto)…")));
  tela.rerender(sobAGuarda("Sonia Ribeiro", { identidade: 1, aceito: "Sonia Ribeiro" }));
  await act(async () => outra.resolver(LEITURA));
  expect(screen.getByText(PACIENTE_MUDOU_DURANTE_A_LEITURA)).toBeTruthy();
  expect(document.querySelector(".segmentos")).toBeNull();
  expect(screen.queryByText("Guardar no histórico")).toBeNull();
  expect(depois.filter((c) => c.nome === "guardar_sangue")).toEqual([]);
});

test("uma coleta com data depois de hoje pergunta antes de guardar; Cancelar deixa a leitura na tela", async () => {
  fixarHoje("2026-12-18");
  const { chamadas } = janela({
    "plugin:dialog|open": () => ["/l/laudo.pdf"],
    ler_exame_de_sangue: () => ({ ...LEITURA, collectedAt: "2027-12-18" }),
    guardar_sangue: (a) => (a.conferir ? { replaces: [] } : { records: [] }),
  });
  const guardados = () =>
    chamadas.filter((c) => c.nome === "guardar_sangue" && !c.argumentos.conferir).map((c) => c.argumentos.data);
  render(<SecaoDeSangue sexo={null} nome="Ana" />);
  await act(async () => fireEvent.click(screen.getByText("Ler laudo com IA (PDF ou foto)…")));
  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  expect(perguntaAberta()).toMatchObject({
    texto: "A coleta de sangue está com a data de 18/12/2027, depois de hoje (18/12/2026).",
    botoes: ["Guardar com 18/12/2027", "Cancelar"],
  });
  expect(perguntaAberta()?.nota).toMatch(/corrija o campo “Data da coleta”\.$/);
  await responderPergunta("Cancelar");
  expect([perguntaAberta(), guardados()]).toEqual([null, []]);
  expect(document.querySelectorAll(".segmentos tbody tr")).toHaveLength(3);

  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  await responderPergunta("Guardar com 18/12/2027");
  expect(guardados()).toEqual(["2027-12-18T08:00:00"]);
  expect(document.querySelector(".segmentos")).toBeNull();
});

test("um laudo com o nome de outra pessoa: a leitura diz, e guardar pergunta; um laudo que troca valores guardados da coleta diz quais", async () => {
  const outra = {
    names: ["Marta Ramos"],
    note: "O laudo traz o nome Marta Ramos, e o paciente no topo é Helena Duarte. Confira de quem é o laudo antes de guardar.",
  };
  let substitui: string[] = [];
  const { chamadas } = janela({
    "plugin:dialog|open": () => ["/l/laudo.pdf"],
    ler_exame_de_sangue: () => ({ ...LEITURA, collectedAt: "2025-03-05", otherPatient: outra }),
    guardar_sangue: (a) => (a.conferir ? { replaces: substitui } : { records: [] }),
  });
  render(sobAGuarda("Helena Duarte", { identidade: 0, aceito: "Helena Duarte" }));
  await act(async () => fireEvent.click(screen.getByText("Ler laudo com IA (PDF ou foto)…")));
  // Read for her, by her accepted name.
  expect(chamadas.find((c) => c.nome === "ler_exame_de_sangue")?.argumentos).toEqual({ caminhos: ["/l/laudo.pdf"], nome: "Helena Duarte" });
  expect(document.querySelector(".outra-pessoa")?.textContent).toBe(outra.note);
  const guardadas = () => chamadas.filter((c) => c.nome === "guardar_sangue" && !c.argumentos.conferir);

  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  expect(perguntaAberta()).toEqual({
    titulo: "Guardar no histórico de Helena Duarte um laudo de Marta Ramos?",
    texto: outra.note,
    nota: "Guardado aqui, o laudo entra no laudo da consulta, nos gráficos e nas comparações deste paciente. Se o laudo é de outra pessoa, cancele e troque o nome no topo.",
    botoes: ["Guardar para Helena Duarte", "Cancelar"],
  });
  await responderPergunta("Cancelar");
  expect(chamadas.filter((c) => c.nome === "guardar_sangue")).toEqual([]);
  expect(document.querySelector(".outra-pessoa")).not.toBeNull();

  // Hers after all, and a rectified report of a stored collection.
  substitui = ["Hemoglobina: 11,8 g/dL → 11,2 g/dL"];
  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  await responderPergunta("Guardar para Helena Duarte");
  expect(perguntaAberta()).toMatchObject({
    titulo: "Substituir valores já guardados desta coleta?",
    texto: "A coleta de 05/03/2025 já está no histórico, e este laudo troca: Hemoglobina: 11,8 g/dL → 11,2 g/dL.",
    botoes: ["Substituir e guardar", "Cancelar"],
  });
  await responderPergunta("Cancelar");
  expect(guardadas()).toEqual([]);
  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  await responderPergunta("Guardar para Helena Duarte");
  await responderPergunta("Substituir e guardar");
  expect(guardadas().map((c) => c.argumentos.nome)).toEqual(["Helena Duarte"]);
  expect(document.querySelector(".segmentos")).toBeNull();
});
