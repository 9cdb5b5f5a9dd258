import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { expect, test } from "vitest";

import type { ReportHeader } from "../../bridge/types";
import { telaTemDadosPreenchidos } from "../../contexts/ProvedorDeGravacao";
import { adiada, instalarJanelaFalsa, type Chamada } from "../../test_support/fake_window";
import { paciente } from "../../test_support/patients";
import { perguntaAberta, responderPergunta } from "../../test_support/question";
import { SecaoDeHistorico } from "./SecaoDeHistorico";
import type { History, Record as Registro } from "./types";

const CABECALHO: ReportHeader = { clinician: "", credential: "", clinic: "", address: "", contact: "", logoPath: null };

const pesagem = (id: string, measuredAt: string, peso: number, note: string | null = null): Registro => ({
  id,
  kind: "bioimpedance",
  measuredAt,
  source: "Tanita",
  note,
  metrics: [{ key: "peso", label: "Peso", value: peso, unit: "kg" }],
});

// A patient folder in memory that answers as the program does: the history
// commands change it and answer it.
function pastaFalsa(inicial: Partial<History> = {}, outras: Parameters<typeof instalarJanelaFalsa>[0] = {}) {
  const historico: History = {
    records: [
      pesagem("c", "2026-03-10T10:00:00", 70),
      pesagem("b", "2025-12-01T10:00:00", 71, "joelho dolorido"),
      pesagem("a", "2025-06-02T10:00:00", 72.5),
    ],
    reference: null,
    followUpMonths: null,
    contact: null,
    ...inicial,
  };
  const copia = () => structuredClone(historico);
  const janela = instalarJanelaFalsa({
    ler_historico: copia,
    evolucao: () => [
      {
        key: "peso",
        label: "Peso",
        unit: "kg",
        points: historico.records.map((r) => ({ at: r.measuredAt, value: r.metrics[0].value })).reverse(),
        first: 72.5,
        last: 70,
        change: -2.5,
        changePercent: -3.448,
      },
    ],
    o_que_falta: () => ({ items: [], missing: [], started: false }),
    listar_pacientes: () => [],
    ficha_de_acompanhamento: () => ({ dates: [], rows: [], omitted: 0 }),
    buscar_no_historico: ({ termo }) =>
      String(termo).trim() === "jo" ? [{ recordId: "b", field: "note", label: "Observação", text: "joelho dolorido" }] : [],
    comparar_consultas: ({ de, ate }) => ({ from: de, to: ate, days: 281, rows: [] }),
    marcar_referencia: ({ data }) => {
      historico.reference = data as string | null;
      return copia();
    },
    remover_registro: ({ id }) => {
      historico.records = historico.records.filter((r) => r.id !== id);
      return copia();
    },
    anotar_registro: ({ id, nota }) => {
      const r = historico.records.find((x) => x.id === id);
      if (!r) throw "registro não encontrado";
      r.note = nota as string;
      return copia();
    },
    // The program keeps the contact trimmed, an empty text as none.
    definir_contato: ({ contato }) => {
      const { phone, note } = contato as { phone: string; note: string };
      historico.contact = { phone: phone.trim() || null, note: note.trim() || null };
      return copia();
    },
    "plugin:dialog|open": () => null,
    ...outras,
  });
  return { historico, chamadas: janela.chamadas };
}

const nomes = (chamadas: Chamada[], nome: string) => chamadas.filter((c) => c.nome === nome);
const titulos = () => [...document.querySelectorAll(".painel-cabecalho h2")].map((h) => h.textContent);
const escolhidos = () => [...document.querySelectorAll<HTMLSelectElement>(".escolha-datas select")].map((s) => s.value);
const esperarRespostas = () => act(async () => {});

test("remover pergunta antes, nomeando o exame e a data; Cancelar mantém o registro", async () => {
  const { chamadas, historico } = pastaFalsa();
  render(<SecaoDeHistorico nome=" Ana " cabecalho={CABECALHO} />);
  await esperarRespostas();
  const removerDo = (i: number) =>
    fireEvent.click([...document.querySelectorAll("article.registro")][i].querySelectorAll(".acoes button")[2]);
  removerDo(1);
  await esperarRespostas();
  expect(perguntaAberta()).toEqual({
    titulo: "Remover do histórico?",
    texto: "Bioimpedância de 01/12/2025 10:00 (Tanita) sai do histórico de Ana.",
    nota: "Não dá para desfazer: para ter o registro de volta, é preciso guardar o exame de novo.",
    botoes: ["Remover", "Cancelar"],
  });
  expect(document.querySelector("[role=alertdialog] p strong")?.textContent).toBe("Bioimpedância de 01/12/2025 10:00");
  expect(document.activeElement?.textContent).toBe("Cancelar");
  await responderPergunta("Cancelar");
  expect(perguntaAberta()).toBeNull();
  expect(nomes(chamadas, "remover_registro")).toEqual([]);
  expect(document.querySelectorAll("article.registro")).toHaveLength(3);

  removerDo(1);
  await responderPergunta("Remover");
  expect(nomes(chamadas, "remover_registro").map((c) => c.argumentos)).toEqual([{ nome: " Ana ", id: "b" }]);
  expect(historico.records.map((r) => r.id)).toEqual(["c", "a"]);
  expect(document.querySelectorAll("article.registro")).toHaveLength(2);
});

test("sem nome, só o painel dos registros e nenhum histórico lido", async () => {
  const { chamadas } = pastaFalsa();
  render(<SecaoDeHistorico nome="  " cabecalho={CABECALHO} />);
  await esperarRespostas();
  expect(titulos()).toEqual(["Histórico"]);
  expect(document.querySelector(".pendente")?.textContent).toBe("Digite o nome do paciente no topo da janela.");
  expect(nomes(chamadas, "ler_historico")).toEqual([]);
  expect(nomes(chamadas, "evolucao")).toEqual([]);
  expect(nomes(chamadas, "listar_pacientes")).toEqual([]);
  expect(nomes(chamadas, "o_que_falta")).toEqual([]);
});

test("um só dia de consulta: evolução sem série, sem comparação", async () => {
  pastaFalsa({ records: [pesagem("a", "2026-03-10T10:00:00", 70)] });
  render(<SecaoDeHistorico nome="Ana" cabecalho={CABECALHO} />);
  await esperarRespostas();
  expect(titulos()).toEqual(["Evolução", "Consultas de Ana"]);
  expect(document.querySelector(".painel .pendente")?.textContent).toBe(
    "A evolução aparece a partir da segunda consulta guardada.",
  );
});

test("marcar a referência etiqueta o dia e leva o De; remover o dia escolhido volta ao padrão", async () => {
  const { chamadas } = pastaFalsa();
  render(<SecaoDeHistorico nome="Ana" cabecalho={CABECALHO} />);
  await esperarRespostas();
  expect(titulos()).toEqual(["Evolução", "Comparar consultas", "Consultas de Ana"]);
  expect(escolhidos()).toEqual(["2025-06-02", "2026-03-10"]);
  expect(document.querySelector(".escolha-datas + .nota")?.textContent).toBe("281 dias entre as consultas");

  const registros = () => [...document.querySelectorAll<HTMLElement>("article.registro")];
  fireEvent.click(screen.getAllByText("Marcar referência")[1]);
  await esperarRespostas();
  expect(nomes(chamadas, "marcar_referencia").at(-1)?.argumentos).toEqual({ nome: "Ana", data: "2025-12-01" });
  expect(registros().map((r) => r.querySelector(".etiqueta")?.textContent ?? null)).toEqual([null, "referência", null]);
  expect(registros()[1].querySelector(".acoes button")?.textContent).toBe("Desmarcar referência");
  expect(escolhidos()).toEqual(["2025-12-01", "2026-03-10"]);
  expect(document.querySelector(".escolha-datas select option[value='2025-12-01']")?.textContent).toBe(
    "01/12/2025 · referência",
  );
  expect(screen.getByText("Consulta de referência marcada.").className).toBe("nota");
  expect(nomes(chamadas, "comparar_consultas").at(-1)?.argumentos).toEqual({
    nome: "Ana",
    de: "2025-12-01",
    ate: "2026-03-10",
  });

  // Removing the only record of the day chosen in "De": both back to the defaults.
  const evolucoes = nomes(chamadas, "evolucao").length;
  fireEvent.click(registros()[1].querySelectorAll(".acoes button")[2]);
  await responderPergunta("Remover");
  expect(registros()).toHaveLength(2);
  expect(escolhidos()).toEqual(["2025-06-02", "2026-03-10"]);
  expect(nomes(chamadas, "evolucao").length).toBe(evolucoes + 1);
});

test("a nota: abrir, salvar e a recusa do programa no painel", async () => {
  const { chamadas, historico } = pastaFalsa();
  render(<SecaoDeHistorico nome="Ana" cabecalho={CABECALHO} />);
  await esperarRespostas();
  expect(screen.getAllByText("Anotar")).toHaveLength(2);
  fireEvent.click(screen.getByText("Editar observação"));
  const area = screen.getByPlaceholderText("Observação desta consulta") as HTMLTextAreaElement;
  expect([area.value, document.activeElement === area, area.rows]).toEqual(["joelho dolorido", true, 2]);
  fireEvent.change(area, { target: { value: " melhorou " } });
  fireEvent.click(screen.getByText("Salvar"));
  await esperarRespostas();
  expect(nomes(chamadas, "anotar_registro")[0].argumentos).toEqual({ nome: "Ana", id: "b", nota: " melhorou " });
  expect(document.querySelector("textarea")).toBeNull();
  expect(screen.getByText(" melhorou ", { normalizer: (t) => t }).className).toBe("nota");

  // A record gone meanwhile: the program's text, the history as it was.
  fireEvent.click(screen.getAllByText("Anotar")[0]);
  historico.records = historico.records.filter((r) => r.id !== "c");
  fireEvent.change(screen.getByPlaceholderText("Observação desta consulta"), { target: { value: "x" } });
  fireEvent.click(screen.getByText("Salvar"));
  await esperarRespostas();
  expect(screen.getByText("registro não encontrado").className).toBe("avisos");
  expect(document.querySelectorAll("article.registro")).toHaveLength(3);
  fireEvent.click(screen.getByText("Cancelar"));
  expect(document.querySelector("textarea")).toBeNull();
});

test("busca: um caractere mostra tudo; duas letras entre espaços buscam como digitado", async () => {
  const { chamadas } = pastaFalsa();
  render(<SecaoDeHistorico nome="Ana" cabecalho={CABECALHO} />);
  await esperarRespostas();
  const campo = screen.getByPlaceholderText("medida, achado da ficha ou observação");
  fireEvent.change(campo, { target: { value: "j" } });
  await esperarRespostas();
  expect(document.querySelectorAll("article.registro")).toHaveLength(3);
  expect(document.querySelector(".linha-busca .nota")).toBeNull();

  fireEvent.change(campo, { target: { value: " jo " } });
  await esperarRespostas();
  expect(nomes(chamadas, "buscar_no_historico").at(-1)?.argumentos).toEqual({ nome: "Ana", termo: " jo " });
  expect(document.querySelector(".linha-busca .nota")?.textContent).toBe("1 resultado em 1 registro");
  expect([...document.querySelectorAll("article.registro .achados li")].map((l) => l.textContent)).toEqual([
    "Observação joelho dolorido",
  ]);

  fireEvent.change(campo, { target: { value: "zz" } });
  await esperarRespostas();
  expect(document.querySelectorAll("article.registro")).toHaveLength(0);
  expect(screen.getByText("Nada encontrado para “zz”.").className).toBe("pendente");
});

test("contato guardado: aparece sem botão até ser editado; guardar manda como digitado", async () => {
  const { chamadas } = pastaFalsa({ contact: { phone: "(11) 98888-7777", note: "só à tarde" } });
  render(
    <main className="conteudo">
      <SecaoDeHistorico nome="Ana" cabecalho={CABECALHO} />
    </main>,
  );
  await esperarRespostas();
  const telefone = screen.getByPlaceholderText("(11) 98888-7777") as HTMLInputElement;
  const recado = screen.getByPlaceholderText("falar com a filha, só à tarde…") as HTMLInputElement;
  expect([telefone.value, recado.value]).toEqual(["(11) 98888-7777", "só à tarde"]);
  expect(screen.queryByText("Guardar contato")).toBeNull();
  // Filled from what is stored: the patient-change question does not count it.
  expect([telefone.dataset.guardado, recado.dataset.guardado]).toEqual(["(11) 98888-7777", "só à tarde"]);
  expect(telaTemDadosPreenchidos()).toBe(false);
  fireEvent.change(recado, { target: { value: "só à tarde " } });
  expect(screen.queryByText("Guardar contato")).toBeNull();
  fireEvent.change(recado, { target: { value: "com a filha " } });
  fireEvent.click(screen.getByText("Guardar contato"));
  await esperarRespostas();
  expect(nomes(chamadas, "definir_contato")[0].argumentos).toEqual({
    nome: "Ana",
    contato: { phone: "(11) 98888-7777", note: "com a filha " },
  });
  expect(screen.getByText("Contato guardado.").className).toBe("nota");
  expect(screen.queryByText("Guardar contato")).toBeNull();
  expect(recado.dataset.guardado).toBe("com a filha");
});

test("exportar cancelado não deixa aviso nem chama o programa", async () => {
  const { chamadas } = pastaFalsa();
  render(<SecaoDeHistorico nome="Ana" cabecalho={CABECALHO} />);
  await esperarRespostas();
  fireEvent.click(screen.getByText("Exportar tudo…"));
  await esperarRespostas();
  expect(nomes(chamadas, "plugin:dialog|open")[0].argumentos).toEqual({
    directory: true,
    title: "Onde salvar a cópia do paciente",
  });
  expect(nomes(chamadas, "exportar_paciente")).toEqual([]);
  expect(document.querySelector(".nota.avisos, p.avisos")).toBeNull();
  expect(screen.getByText("3 registros").className).toBe("nota");
});

test("a ficha com consultas antigas de fora", async () => {
  instalarJanelaFalsa({
    ler_historico: () => ({ records: [], reference: null, followUpMonths: null, contact: null }),
    ficha_de_acompanhamento: ({ colunas }) => ({
      dates: ["2025-06-02", "2025-12-01", "2026-03-10"].slice(0, Number(colunas) === 4 ? 2 : 3),
      rows: [{ key: "peso", label: "Peso", unit: "kg", values: [72.5, null, 70], change: -2.5 }],
      omitted: 3,
    }),
  });
  render(<SecaoDeHistorico nome=" Ana " cabecalho={CABECALHO} />);
  await esperarRespostas();
  const folha = document.querySelector("article.laudo")!;
  expect([...folha.querySelectorAll(".identificacao dd")].map((d) => d.textContent)).toEqual([
    "Ana",
    "3 (as 3 mais recentes)",
  ]);
  expect([...folha.querySelectorAll("th")].map((t) => t.textContent)).toEqual([
    "Medida",
    "02/06/25",
    "01/12/25",
    "10/03/26",
    "Variação",
  ]);
  expect([...folha.querySelectorAll("tbody td")].map((t) => t.textContent)).toEqual([
    "Peso (kg)",
    "72,5",
    "—",
    "70,0",
    "-2,5 kg",
  ]);
  fireEvent.change(screen.getByLabelText("Consultas por folha"), { target: { value: "4" } });
  await esperarRespostas();
  expect(folha.querySelectorAll("thead th")).toHaveLength(4);
});

test("um cadastro parecido: juntar manda a confirmação e recarrega o histórico", async () => {
  let juntado = false;
  const janela = instalarJanelaFalsa({
    ler_historico: () => ({ records: [], reference: null, followUpMonths: null, contact: null }),
    listar_pacientes: () =>
      [paciente("Paciente Três", {}, { records: 2 }), paciente("paciente  tres")].slice(juntado ? 1 : 0),
    // The folder spelt as typed is the one the name leads to.
    pasta_do_paciente: () => ({ path: "/pacientes/paciente  tres", exists: true, folderName: "paciente  tres" }),
    juntar_pacientes: ({ confirmacao }) => {
      if (confirmacao !== "Paciente Três") throw "digite o nome do cadastro que será juntado";
      juntado = true;
      return "2 registros trazidos; a pasta antiga foi apagada.";
    },
  });
  render(<SecaoDeHistorico nome="paciente  tres" cabecalho={CABECALHO} />);
  await esperarRespostas();
  expect(titulos()[0]).toBe("Juntar cadastros");
  expect(document.querySelector(".painel .nota")?.textContent).toBe(
    "Há outro cadastro parecido com este nome, em outra pasta. Juntar traz exames, fotos e laudos da pasta Paciente Três (2 exames) para a pasta paciente  tres (0 exames), que fica; a pasta Paciente Três sai da lista, vazia é apagada e com sobra vai para “Arquivados”.",
  );
  expect([...document.querySelectorAll(".painel:first-child option")].map((o) => o.textContent)).toEqual([
    "Paciente Três (2 exames)",
    "paciente  tres (0 exames)",
    "Paciente Três (2 exames)",
  ]);
  const confirmar = screen.getByPlaceholderText("Digite Paciente Três para confirmar") as HTMLInputElement;
  const juntar = screen.getByText("Juntar") as HTMLButtonElement;
  expect(juntar.disabled).toBe(true);

  fireEvent.change(confirmar, { target: { value: "outro" } });
  fireEvent.click(juntar);
  await esperarRespostas();
  expect(screen.getByText("digite o nome do cadastro que será juntado").className).toBe("avisos");

  const leituras = nomes(janela.chamadas, "ler_historico").length;
  fireEvent.change(confirmar, { target: { value: "Paciente Três" } });
  fireEvent.click(juntar);
  await esperarRespostas();
  expect(nomes(janela.chamadas, "juntar_pacientes").at(-1)?.argumentos).toEqual({
    de: "Paciente Três",
    para: "paciente  tres",
    confirmacao: "Paciente Três",
  });
  expect(nomes(janela.chamadas, "ler_historico").length).toBe(leituras + 1);
  // The last look-alike is merged: the panel keeps only the program's account
  // of the merge, until the notice goes.
  expect(screen.getByText("2 registros trazidos; a pasta antiga foi apagada.").className).toBe("nota");
  expect(titulos()[0]).toBe("Juntar cadastros");
  expect(document.querySelector("select, input[placeholder^='Digite']")).toBeNull();
  expect(nomes(janela.chamadas, "listar_pacientes")).toHaveLength(2);
});

// Joana's folder has no contact; the look-alike "Joana Três" has a phone, and
// a second look-alike "Joana Trés" waits. The program merges as it does: the
// target takes the old folder's contact where it has none, and the folder
// merged leaves the patient list.
function pastasParecidas(listas: { proxima: Promise<unknown> | null }) {
  const joana: History = { records: [pesagem("c", "2026-03-10T10:00:00", 70)], reference: null, followUpMonths: null, contact: null };
  let lista = [paciente("Joana Tres", {}, { records: 1 }), paciente("Joana Três", {}, { records: 1 }), paciente("Joana Trés")];
  return instalarJanelaFalsa({
    ler_historico: () => structuredClone(joana),
    evolucao: () => [],
    o_que_falta: () => ({ items: [], missing: [], started: false }),
    ficha_de_acompanhamento: () => ({ dates: [], rows: [], omitted: 0 }),
    pasta_do_paciente: () => ({ path: "/pacientes/Joana Tres", exists: true, folderName: "Joana Tres" }),
    listar_pacientes: async () => {
      const agora = structuredClone(lista);
      if (listas.proxima) await listas.proxima;
      return agora;
    },
    juntar_pacientes: ({ de }) => {
      joana.records.push(pesagem(`de-${String(de)}`, "2025-01-10T10:00:00", 75));
      joana.contact ??= de === "Joana Três" ? { phone: "(21) 97777-6666", note: "só de manhã" } : null;
      lista = lista.filter((p) => p.name !== de);
      return `2 exames e 0 arquivos agora estão em Joana Tres; a pasta antiga foi apagada.`;
    },
    definir_contato: ({ contato }) => {
      const { phone, note } = contato as { phone: string; note: string };
      joana.contact = { phone: phone.trim() || null, note: note.trim() || null };
      return structuredClone(joana);
    },
  });
}

test("depois de juntar: o telefone que veio aparece sem Guardar contato, e a pasta juntada sai das opções", async () => {
  const listas: { proxima: Promise<unknown> | null } = { proxima: null };
  const { chamadas } = pastasParecidas(listas);
  render(<SecaoDeHistorico nome="Joana Tres" cabecalho={CABECALHO} />);
  await esperarRespostas();
  const opcoes = () => [...document.querySelectorAll(".painel:first-child label:first-child select option")].map((o) => o.textContent);
  expect(opcoes()).toEqual(["Joana Três (1 exame)", "Joana Trés (0 exames)"]);
  expect(telefoneERecado()).toEqual(["", ""]);
  expect(screen.queryByText("Guardar contato")).toBeNull();

  // The new list is held back: the folder merged is not offered meanwhile.
  const novaLista = adiada();
  listas.proxima = novaLista.promessa;
  fireEvent.change(screen.getByPlaceholderText("Digite Joana Três para confirmar"), { target: { value: "Joana Três" } });
  fireEvent.click(screen.getByText("Juntar"));
  await esperarRespostas();
  expect(nomes(chamadas, "juntar_pacientes")[0].argumentos).toEqual({ de: "Joana Três", para: "Joana Tres", confirmacao: "Joana Três" });
  expect(opcoes()).toEqual(["Joana Trés (0 exames)"]);
  expect(screen.getByPlaceholderText("Digite Joana Trés para confirmar")).toBeTruthy();
  // The history read again brings the merged record and the old folder's contact.
  expect(document.querySelectorAll("article.registro")).toHaveLength(2);
  expect(telefoneERecado()).toEqual(["(21) 97777-6666", "só de manhã"]);
  expect(screen.queryByText("Guardar contato")).toBeNull();
  await act(async () => novaLista.resolver(null));
  expect(opcoes()).toEqual(["Joana Trés (0 exames)"]);
  expect(nomes(chamadas, "listar_pacientes")).toHaveLength(2);
  expect(nomes(chamadas, "definir_contato")).toEqual([]);
});

test("depois de juntar, o campo do contato que foi digitado fica como digitado; o outro mostra o que veio", async () => {
  pastasParecidas({ proxima: null });
  render(<SecaoDeHistorico nome="Joana Tres" cabecalho={CABECALHO} />);
  await esperarRespostas();
  fireEvent.change(screen.getByPlaceholderText("falar com a filha, só à tarde…"), { target: { value: "ligar depois das 14h" } });
  fireEvent.change(screen.getByPlaceholderText("Digite Joana Três para confirmar"), { target: { value: "Joana Três" } });
  fireEvent.click(screen.getByText("Juntar"));
  await esperarRespostas();
  expect(telefoneERecado()).toEqual(["(21) 97777-6666", "ligar depois das 14h"]);
  expect(screen.getByText("Guardar contato")).toBeTruthy();
});

// "Conceição Araújo" typed as she writes it leads to the folder without
// accents; the folder spelt as typed is the one kept unless the clinician
// picks the other, and both are named as they are on the disk.
test("a pasta com a grafia digitada fica, cada pasta com o seu nome e os seus exames; escolher a outra troca as duas", async () => {
  const janela = instalarJanelaFalsa({
    ler_historico: () => ({ records: [], reference: null, followUpMonths: null, contact: null }),
    listar_pacientes: () => [paciente("Conceicao Araujo", {}, { records: 2 }), paciente("Conceição Araújo", {}, { records: 1 })],
    pasta_do_paciente: () => ({ path: "/pacientes/Conceicao Araujo", exists: true, folderName: "Conceicao Araujo" }),
    juntar_pacientes: () => "3 exames e 0 arquivos agora estão em Conceição Araújo; a pasta antiga foi apagada.",
  });
  render(<SecaoDeHistorico nome="Conceição Araújo" cabecalho={CABECALHO} />);
  await esperarRespostas();
  const escolhas = () =>
    [...document.querySelectorAll<HTMLSelectElement>(".painel:first-child select")].map((s) => [
      s.closest("label")?.querySelector("span")?.textContent,
      s.selectedOptions[0]?.textContent,
      [...s.options].map((o) => o.textContent),
    ]);
  expect(escolhas()).toEqual([
    ["Juntar a pasta", "Conceicao Araujo (2 exames)", ["Conceicao Araujo (2 exames)"]],
    ["na pasta", "Conceição Araújo (1 exame)", ["Conceicao Araujo (2 exames)", "Conceição Araújo (1 exame)"]],
  ]);
  expect(document.querySelector(".painel .nota")?.textContent).toBe(
    "Há outro cadastro parecido com este nome, em outra pasta. Juntar traz exames, fotos e laudos da pasta Conceicao Araujo (2 exames) para a pasta Conceição Araújo (1 exame), que fica; a pasta Conceicao Araujo sai da lista, vazia é apagada e com sobra vai para “Arquivados”.",
  );
  fireEvent.change(screen.getByPlaceholderText("Digite Conceicao Araujo para confirmar"), { target: { value: "Conceição Araújo" } });
  fireEvent.click(screen.getByText("Juntar"));
  await esperarRespostas();
  expect(nomes(janela.chamadas, "juntar_pacientes")[0].argumentos).toEqual({
    de: "Conceicao Araujo",
    para: "Conceição Araújo",
    confirmacao: "Conceição Araújo",
  });

  // The other kept: the two change places.
  cleanup();
  render(<SecaoDeHistorico nome="Conceição Araújo" cabecalho={CABECALHO} />);
  await esperarRespostas();
  fireEvent.change(document.querySelectorAll<HTMLSelectElement>(".painel:first-child select")[1], {
    target: { value: "Conceicao Araujo" },
  });
  expect(escolhas()).toEqual([
    ["Juntar a pasta", "Conceição Araújo (1 exame)", ["Conceição Araújo (1 exame)"]],
    ["na pasta", "Conceicao Araujo (2 exames)", ["Conceicao Araujo (2 exames)", "Conceição Araújo (1 exame)"]],
  ]);
  expect(screen.getByPlaceholderText("Digite Conceição Araújo para confirmar")).toBeTruthy();
});

test("a pasta do próprio nome, sem o acento que o nome da pasta perde, não é oferecida para juntar", async () => {
  instalarJanelaFalsa({
    ler_historico: () => ({ records: [], reference: null, followUpMonths: null, contact: null }),
    listar_pacientes: () => [paciente("Luiza Andrade", {}, { records: 1 })],
    pasta_do_paciente: ({ nome }) =>
      String(nome) === "Luíza Andrade" ? { path: "/pacientes/Luiza Andrade", exists: true, folderName: "Luiza Andrade" } : null,
  });
  render(<SecaoDeHistorico nome="Luíza Andrade" cabecalho={CABECALHO} />);
  await esperarRespostas();
  expect(titulos()).not.toContain("Juntar cadastros");
});

test("a cópia feita sem o histórico legível fica como aviso", async () => {
  const aviso =
    "não consegui ler o histórico (/p/Ana/historico-quorlane.json está ilegível: fim inesperado): as planilhas e " +
    "os resumos saíram sem os registros, e o arquivo do histórico foi copiado como está";
  pastaFalsa(
    {},
    {
      "plugin:dialog|open": () => "/copias",
      exportar_paciente: () => ({ path: "/copias/Ana 2026-03-10", files: 2, copied: 1, warning: aviso }),
    },
  );
  render(<SecaoDeHistorico nome="Ana" cabecalho={CABECALHO} />);
  await esperarRespostas();
  fireEvent.click(screen.getByText("Exportar tudo…"));
  await esperarRespostas();
  expect(document.querySelector(".avisos")?.textContent).toBe(`2 arquivos em /copias/Ana 2026-03-10; ${aviso}`);
});

// Two patient folders as the program answers them: Maria's history, and
// Paulo's, whose history file cannot be read.
const ILEGIVEL = "/p/Paulo Quebrado/historico-quorlane.json está ilegível: linha 1, coluna 2";
function duasPastas() {
  const maria: History = {
    records: [pesagem("c", "2026-03-10T10:00:00", 70), pesagem("a", "2025-06-02T10:00:00", 72.5)],
    reference: null,
    followUpMonths: 6,
    contact: { phone: "(11) 98888-7777", note: "só à tarde" },
  };
  const daMaria = <T,>(nome: unknown, resposta: () => T): T => {
    // The program finds her folder in any letter case.
    if (String(nome).trim().toLowerCase() === "maria souza") return resposta();
    throw ILEGIVEL;
  };
  const dias = () => [...new Set(maria.records.map((r) => r.measuredAt.slice(0, 10)))].reverse();
  return instalarJanelaFalsa({
    ler_historico: ({ nome }) => daMaria(nome, () => structuredClone(maria)),
    evolucao: ({ nome }) =>
      daMaria(nome, () => [
        { key: "peso", label: "Peso", unit: "kg", points: [{ at: "2025-06-02T10:00:00", value: 72.5 }, { at: "2026-03-10T10:00:00", value: 70 }], first: 72.5, last: 70, change: -2.5, changePercent: -3.4 },
      ]),
    ficha_de_acompanhamento: ({ nome }) =>
      daMaria(nome, () => ({
        dates: dias(),
        rows: [{ key: "peso", label: "Peso", unit: "kg", values: dias().map((d) => (d === "2026-03-10" ? 70 : 72.5)), change: null }],
        omitted: 0,
      })),
    comparar_consultas: ({ nome, de, ate }) => daMaria(nome, () => ({ from: de, to: ate, days: 281, rows: [] })),
    buscar_no_historico: ({ nome }) => daMaria(nome, () => []),
    o_que_falta: ({ nome }) => daMaria(nome, () => ({ items: [], missing: [], started: false })),
    listar_pacientes: () => [],
    remover_registro: ({ nome, id }) =>
      daMaria(nome, () => {
        maria.records = maria.records.filter((r) => r.id !== id);
        return structuredClone(maria);
      }),
  });
}

const telefoneERecado = () =>
  [...document.querySelectorAll<HTMLInputElement>(".contato-do-paciente input")].map((i) => i.value);
const mostradoDaMaria = () => ({
  registros: document.querySelectorAll("article.registro").length,
  folha: document.querySelector("article.laudo") !== null,
  evolucao: document.querySelector(".grafico") !== null,
  comparacao: titulos().includes("Comparar consultas"),
  telefone: telefoneERecado(),
  retorno:
    [...document.querySelectorAll("select")].find((s) => s.options[0]?.textContent === "como nas configurações")?.value ??
    null,
});
const NADA_DA_MARIA = { registros: 0, folha: false, evolucao: false, comparacao: false, telefone: ["", ""], retorno: null };

test("outro paciente, num passo só: nada da Maria sob o nome dele, antes e depois da resposta", async () => {
  duasPastas();
  const tela = render(<SecaoDeHistorico nome="Maria Souza" cabecalho={CABECALHO} />);
  await esperarRespostas();
  expect(mostradoDaMaria()).toEqual({
    registros: 2,
    folha: true,
    evolucao: true,
    comparacao: true,
    telefone: ["(11) 98888-7777", "só à tarde"],
    retorno: "6",
  });

  tela.rerender(<SecaoDeHistorico nome="Paulo Quebrado" cabecalho={CABECALHO} />);
  expect(mostradoDaMaria()).toEqual(NADA_DA_MARIA);
  await esperarRespostas();
  expect(mostradoDaMaria()).toEqual(NADA_DA_MARIA);
  expect([...document.querySelectorAll("p.avisos")].map((p) => p.textContent)).toEqual([ILEGIVEL]);
  expect(titulos()).toEqual(["Consultas de Paulo Quebrado"]);
  expect(screen.queryByText("Imprimir folha")).toBeNull();
  expect(screen.queryByText("Remover")).toBeNull();
});

test("outro paciente pelo campo em branco: o telefone e o recado começam vazios", async () => {
  duasPastas();
  const tela = render(<SecaoDeHistorico nome="Maria Souza" cabecalho={CABECALHO} />);
  await esperarRespostas();
  expect(telefoneERecado()).toEqual(["(11) 98888-7777", "só à tarde"]);
  tela.rerender(<SecaoDeHistorico nome="" cabecalho={CABECALHO} />);
  await esperarRespostas();
  for (const parcial of ["P", "Paulo", "Paulo Quebrado"]) {
    tela.rerender(<SecaoDeHistorico nome={parcial} cabecalho={CABECALHO} />);
    await esperarRespostas();
    expect(mostradoDaMaria()).toEqual(NADA_DA_MARIA);
  }
  expect(screen.queryByText("Guardar contato")).toBeNull();

  // Back to Maria, in another spelling of her folder: her contact again.
  tela.rerender(<SecaoDeHistorico nome="maria souza " cabecalho={CABECALHO} />);
  await esperarRespostas();
  expect(telefoneERecado()).toEqual(["(11) 98888-7777", "só à tarde"]);
});

test("remover um dia lê de novo a folha de acompanhamento, que não imprime enquanto isso", async () => {
  const { chamadas } = duasPastas();
  render(<SecaoDeHistorico nome="Maria Souza" cabecalho={CABECALHO} />);
  await esperarRespostas();
  const dias = () => [...document.querySelectorAll("article.laudo thead th")].map((t) => t.textContent);
  expect(dias()).toEqual(["Medida", "02/06/25", "10/03/26", "Variação"]);
  const folhas = nomes(chamadas, "ficha_de_acompanhamento").length;
  const remover = [...document.querySelectorAll<HTMLButtonElement>("article.registro button")].filter(
    (b) => b.textContent === "Remover",
  );
  fireEvent.click(remover[1]);
  await responderPergunta("Remover");
  // The store is answered; until the sheet is read again it cannot print.
  await act(async () => {
    await Promise.resolve();
  });
  await esperarRespostas();
  expect(nomes(chamadas, "ficha_de_acompanhamento").length).toBe(folhas + 1);
  expect(dias()).toEqual(["Medida", "10/03/26", "Variação"]);
  expect((screen.getByText("Imprimir folha") as HTMLButtonElement).disabled).toBe(false);
});

test("no contato, o que foi digitado e não guardado passa ao nome novo; o guardado da Maria não", async () => {
  duasPastas();
  const tela = render(<SecaoDeHistorico nome="Maria Souza" cabecalho={CABECALHO} />);
  await esperarRespostas();
  fireEvent.change(screen.getByPlaceholderText("falar com a filha, só à tarde…"), { target: { value: "ligar depois das 14h" } });
  tela.rerender(<SecaoDeHistorico nome="Paulo Quebrado" cabecalho={CABECALHO} />);
  expect(telefoneERecado()).toEqual(["", "ligar depois das 14h"]);
  await esperarRespostas();
  expect(telefoneERecado()).toEqual(["", "ligar depois das 14h"]);
  expect(mostradoDaMaria()).toEqual({ ...NADA_DA_MARIA, telefone: ["", "ligar depois das 14h"] });
});
