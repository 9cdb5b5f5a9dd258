import { useRef, useState } from "react";

import { invocar } from "../../bridge/bridge";
import type { Sexo } from "../../bridge/types";
import { useConfirmarPaciente, useDonoDosDados, usePacienteAceito } from "../../kit/accepted_patient";
import { esperamOSexo, itemParaConferir, useConferencia } from "../../kit/blood_results";
import { SEM_NOME_DO_PACIENTE } from "../../kit/constants";
import { useAcao, useComando } from "../../kit/command_hooks";
import { hojeLocal } from "../../kit/dates";
import { useRascunho } from "../../kit/drafts";
import { mostrarNaPasta } from "../../kit/opener";
import { Aviso } from "../../widgets/Aviso";
import { usePergunta } from "../../widgets/DialogoDePergunta";
import { textoDosPreenchidos } from "../../widgets/exam_texts";
import { GraficoDaSerie, rotuloDaSerie } from "../../widgets/GraficoDaSerie";
import { LerComIa, useLeituraDoLaudo } from "../../widgets/LerComIa";
import { Painel } from "../../widgets/Painel";
import {
  celulasParaConferir,
  chaveDaMetrica,
  dataDaColeta,
  dicaDaCelula,
  EXTENSOES_DO_LAUDO_DE_SANGUE,
  itensDaLeitura,
  MARCA_DA_LEITURA,
  MARCA_DA_TABELA,
  notaDaLeitura,
  pedidoDaFaixa,
  perguntaDaSubstituicao,
  perguntaDeOutraPessoa,
  referenciaDaSerie,
  rodapeDoGrafico,
  SEM_SEXO_SEM_MARCA,
  seriesOferecidas,
  tabelaDeAcompanhamento,
  textoDaCelula,
  textoDoResultadoLido,
  type Classificacao,
  type LeituraDeSangue,
  type Registro,
  type SerieDoExame,
  type TabelaDeAcompanhamento,
} from "./blood_table";

// `sexo`: the accepted patient's (null while unknown), which chooses her range
// where the laboratory prints one per sex.
export type PropsDaSecaoDeSangue = { nome: string; sexo: Sexo | null };

export const PACIENTE_MUDOU_DURANTE_A_LEITURA =
  "O paciente mudou enquanto o laudo era lido: a leitura não foi guardada para ninguém. Leia o laudo de novo.";

export function SecaoDeSangue({ nome, sexo }: PropsDaSecaoDeSangue) {
  // A reading not stored yet belongs to the patient it was read for: it is
  // kept for that patient while other sections are used, a change of
  // patient asks about it, and it goes with "Limpar tudo".
  const [{ leitura, dia }, setLido] = useRascunho<{ leitura: LeituraDeSangue | null; dia: string }>(
    "sangue.leitura",
    { leitura: null, dia: "" },
    (l) => !l.leitura || l.leitura.results.length === 0,
  );
  const setLeitura = (l: LeituraDeSangue | null) => setLido((x) => ({ ...x, leitura: l }));
  const setDia = (d: string) => setLido((x) => ({ ...x, dia: d }));
  const aceito = usePacienteAceito();
  const identidade = useRef(aceito?.identidade ?? null);
  identidade.current = aceito?.identidade ?? null;
  const [escolhida, setEscolhida] = useState<string | null>(null);
  const acao = useAcao();
  const planilha = useAcao();
  const antesDeGuardar = usePergunta(useDonoDosDados(nome));
  const confirmarPaciente = useConfirmarPaciente(nome);
  const laudo = useLeituraDoLaudo("PDF do laudo de laboratório", EXTENSOES_DO_LAUDO_DE_SANGUE, "ler_exame_de_sangue");

  const { dados: historico } = useComando<{ records: Registro[] }>("ler_historico", { nome });
  const { dados: vencido } = useComando<{ note: string } | null>("sangue_vencido", { nome });
  const { dados: evolucao } = useComando<SerieDoExame[]>("evolucao", { nome });

  const tabela = tabelaDeAcompanhamento(historico?.records ?? []);
  const series = seriesOferecidas(evolucao ?? []);
  const serie = series.find((s) => s.key === escolhida) ?? series[0] ?? null;
  const referencia = serie ? referenciaDaSerie(tabela, serie) : "";
  // The band of the reference shown now, never of the one read before it.
  const faixaLida = useComando<{ low: number | null; high: number | null } | null>(
    "faixa_de_referencia",
    serie ? pedidoDaFaixa(referencia, serie, sexo) : { texto: "" },
    { pular: !serie || referencia === "" },
  );
  const faixa = faixaLida.emDia && faixaLida.erro === null ? faixaLida.dados : null;
  // Without her sex, whether the band waits for it: the reference rated
  // against the series' newest value.
  const ultimo = serie?.points[serie.points.length - 1];
  const daFaixa = useConferencia(
    serie && ultimo && referencia !== "" && sexo === null
      ? [itemParaConferir({ value: ultimo.value, unit: serie.unit, key: chaveDaMetrica(serie.key) }, referencia)]
      : [],
    sexo,
  );
  const faixaDoGrafico =
    faixa !== null
      ? "desenhada"
      : !faixaLida.emDia || daFaixa.conferindo
        ? "lendo"
        : esperamOSexo(daFaixa.notas)
          ? "sexo"
          : "ilegivel";

  const resultados = leitura?.results ?? [];
  // Ratings for her sex only: none shows while those of another are read again.
  const daLeitura = itensDaLeitura(resultados);
  const conferidas = useConferencia(daLeitura.itens, sexo);
  const notasDaLeitura: Classificacao[] = resultados.map(() => null);
  daLeitura.posicoes.forEach((i, k) => (notasDaLeitura[i] = conferidas.notas?.[k] ?? null));
  const emBranco = nome.trim() === "";
  const podeGuardar = resultados.length > 0 && !emBranco;

  const ler = () =>
    acao.executar("Laudo lido.", async () => {
      const paraQuem = identidade.current;
      // Read for her: a report that names someone else says so.
      const dela = (aceito?.aceito ?? nome).trim();
      const r = await laudo.ler<LeituraDeSangue>(dela === "" ? {} : { nome: dela });
      if (!r) return null;
      if (identidade.current !== paraQuem) throw PACIENTE_MUDOU_DURANTE_A_LEITURA;
      setLido({ leitura: r, dia: r.collectedAt ?? hojeLocal() });
      return textoDosPreenchidos(r.results.length, "resultado", "resultados");
    });

  const guardar = () =>
    acao.executar("", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      if (!(await antesDeGuardar.confirmarDia(dia, "A coleta de sangue", "Data da coleta"))) return null;
      const outra = leitura?.otherPatient;
      if (outra && !(await antesDeGuardar.perguntar(perguntaDeOutraPessoa(outra, paraQuem)))) return null;
      const pedido = { nome: paraQuem, resultados, data: dataDaColeta(dia) };
      // A rectified report of a stored collection says what it replaces first.
      const { replaces } = await invocar<{ replaces: string[] }>("guardar_sangue", { ...pedido, conferir: true });
      if (replaces.length > 0 && !(await antesDeGuardar.perguntar(perguntaDaSubstituicao(replaces, dia)))) return null;
      await invocar("guardar_sangue", pedido);
      setLeitura(null);
      return null;
    });

  const salvarPlanilha = () =>
    planilha.executar("Planilha salva na pasta do paciente.", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      const caminho = await invocar<string>("salvar_planilha_de_sangue", { nome: paraQuem });
      await mostrarNaPasta(caminho);
      return caminho ? `Planilha salva em ${caminho}` : true;
    });

  return (
    <div className="colunas-empilhadas">
      {vencido && !emBranco && (
        <ul className="avisos">
          <li>{`${vencido.note} Pedir coleta nova nesta consulta deixa a próxima comparação em dia.`}</li>
        </ul>
      )}
      <Painel
        titulo="Ler laudo do laboratório"
        acao={
          podeGuardar && (
            <div className="acoes">
              <button type="button" onClick={guardar}>
                Guardar no histórico
              </button>
            </div>
          )
        }
      >
        <LerComIa
          lendo={laudo.lendo}
          aoLer={ler}
          descricao="O app tira o texto do PDF aqui mesmo e manda ao modelo só as linhas que parecem resultado — de trinta páginas costumam sobrar algumas. Laudo digitalizado, sem texto, é o único caso em que a imagem é enviada."
        />
        <Aviso estado={acao.estado} />
        {antesDeGuardar.dialogo}
        {leitura && (
          <LeituraDoLaboratorio
            leitura={leitura}
            notas={notasDaLeitura}
            conferindo={conferidas.conferindo}
            semSexo={esperamOSexo(conferidas.notas)}
            dia={dia}
            aoMudarDia={setDia}
          />
        )}
      </Painel>
      {tabela.coletas.length > 0 && (
        <Painel
          titulo="Acompanhamento"
          largo
          acao={
            <div className="acoes">
              <button type="button" className="secundario" onClick={salvarPlanilha}>
                Salvar planilha na pasta
              </button>
            </div>
          }
        >
          <Aviso estado={planilha.estado} />
          <TabelaDasColetas tabela={tabela} sexo={sexo} />
        </Painel>
      )}
      {serie && (
        <Painel titulo="Evolução" largo>
          <div className="abas-medidas">
            {series.map((s) => (
              <button
                key={s.key}
                type="button"
                className={s.key === serie.key ? "ativa" : undefined}
                onClick={() => setEscolhida(s.key)}
              >
                {rotuloDaSerie(s)}
              </button>
            ))}
          </div>
          <GraficoDaSerie
            serie={serie}
            faixa={referencia && faixa ? { de: faixa.low ?? null, ate: faixa.high ?? null } : null}
          />
          <p className="rodape-tabela">
            {rodapeDoGrafico(referencia, faixaDoGrafico)} Compare só resultados do mesmo laboratório: método diferente muda
            o valor.
          </p>
        </Painel>
      )}
      {emBranco && <p className="pendente">{SEM_NOME_DO_PACIENTE}</p>}
    </div>
  );
}

function LeituraDoLaboratorio({
  leitura,
  notas,
  conferindo,
  semSexo,
  dia,
  aoMudarDia,
}: {
  leitura: LeituraDeSangue;
  notas: Classificacao[];
  // While the ratings for her sex are read, none shows.
  conferindo: boolean;
  // Some results wait for her sex, which is not known: the references
  // printed per sex rate nothing.
  semSexo: boolean;
  dia: string;
  aoMudarDia: (dia: string) => void;
}) {
  return (
    <>
      <p className="nota">{notaDaLeitura(leitura)}</p>
      {leitura.otherPatient && <p className="avisos outra-pessoa">{leitura.otherPatient.note}</p>}
      {leitura.warnings.length > 0 && (
        <ul className="avisos">
          {leitura.warnings.map((w, i) => (
            <li key={i}>{w}</li>
          ))}
        </ul>
      )}
      <label className="campo linha-retorno">
        <span>Data da coleta</span>
        <input type="date" value={dia} onChange={(e) => aoMudarDia(e.target.value)} />
      </label>
      {semSexo && <p className="nota">{SEM_SEXO_SEM_MARCA}</p>}
      <table className="segmentos" aria-busy={conferindo}>
        <thead>
          <tr>
            <th>Exame</th>
            <th className="num">Resultado</th>
            <th>Referência do laboratório</th>
          </tr>
        </thead>
        <tbody>
          {leitura.results.map((r, i) => {
            const marca = MARCA_DA_LEITURA[notas[i] ?? ""];
            return (
              <tr key={i} className={marca ? "sugere" : undefined}>
                <td>{r.label}</td>
                <td className="num">
                  {textoDoResultadoLido(r)}
                  {marca && <small>{marca}</small>}
                </td>
                <td className="referencia">{r.reference || "—"}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
      <p className="rodape-tabela">
        Confira com o laudo antes de guardar: é leitura automática, e o que vale é o documento. Exame conhecido que vem
        em outra unidade é convertido para a unidade em que o app acompanha aquele exame — o aviso acima diz o que
        mudou, e a faixa do laboratório é convertida junto.
      </p>
    </>
  );
}

function TabelaDasColetas({ tabela, sexo }: { tabela: TabelaDeAcompanhamento; sexo: Sexo | null }) {
  const { posicoes, itens } = celulasParaConferir(tabela);
  const conferidas = useConferencia(itens, sexo);
  const notas = new Map<string, Classificacao>();
  posicoes.forEach(([i, j], k) => notas.set(`${i}-${j}`, conferidas.notas?.[k] ?? null));
  return (
    <>
      {esperamOSexo(conferidas.notas) && <p className="nota">{SEM_SEXO_SEM_MARCA}</p>}
      <table className="segmentos acompanhamento" aria-busy={conferidas.conferindo}>
        <thead>
          <tr>
            <th>Exame</th>
            {tabela.coletas.map((c) => (
              <th key={c.measuredAt} className="num">
                {c.titulo}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {tabela.linhas.map((l, i) => (
            <tr key={`${l.emTexto ? "t" : "n"}|${l.key}|${l.unit}|${l.label}`}>
              <td>
                {l.label}
                {l.unit && <small>{` (${l.unit})`}</small>}
              </td>
              {l.celulas.map((c, j) => {
                if (c.value === null && c.texto === null)
                  return (
                    <td key={j} className="num">
                      —
                    </td>
                  );
                const marca = MARCA_DA_TABELA[notas.get(`${i}-${j}`) ?? ""];
                return (
                  <td key={j} className={marca ? "num fora-da-faixa" : "num"} title={dicaDaCelula(c)}>
                    {textoDaCelula(c, l.unit)}
                    {marca}
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
      <p className="rodape-tabela">
        Uma coluna por coleta, da mais antiga para a mais recente. Exame que não veio naquela coleta fica em branco. A
        seta marca o que saiu da faixa que o próprio laboratório imprimiu naquele laudo — passe o mouse para ver a
        faixa. Exame que veio noutra unidade fica numa linha à parte, sem comparação com as outras. Coletas guardadas
        antes desta versão do app não foram convertidas: para uniformizar a unidade, releia o laudo.
      </p>
    </>
  );
}
